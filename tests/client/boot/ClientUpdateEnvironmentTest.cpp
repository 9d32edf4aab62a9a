/*
 * Checks that IsRightToLeft follows the static TextLabel::Arabic flag on each call, for both of
 * its values.
 */
#include <gtest/gtest.h>

#include "client/boot/ClientUpdateEnvironment.h"
#include "engine/ui/TextLabel.h"

namespace {

TEST(ClientUpdateEnvironment, RightToLeftIsTheLabelsGlobalSwitch) {
  ClientUpdateEnvironment env;
  engine::TextLabel::Arabic = true;
  EXPECT_TRUE(env.IsRightToLeft());
  engine::TextLabel::Arabic = false;
  EXPECT_FALSE(env.IsRightToLeft());
}

}  // namespace
