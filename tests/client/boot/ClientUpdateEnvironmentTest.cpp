#include <gtest/gtest.h>

#include "client/boot/ClientUpdateEnvironment.h"
#include "engine/ui/UILabel.h"

namespace {

TEST(ClientUpdateEnvironment, RightToLeftIsTheLabelsGlobalSwitch) {
  ClientUpdateEnvironment env;
  engine::UILabel::Arabic = true;
  EXPECT_TRUE(env.IsRightToLeft());
  engine::UILabel::Arabic = false;
  EXPECT_FALSE(env.IsRightToLeft());
}

}  // namespace
