/*
 * Checks that a signature appended to a server list or a manifest verifies only for the unchanged
 * text, the matching key and the right kind of text. Signing adds a last piece, "S:" and
 * hexadecimal digits, closed by the separator of that kind, so readers that know nothing of keys
 * can still parse the signed text. Verify answers with nothing on success and with a reason
 * otherwise. The last test covers reading keys back from text.
 */
#include "client/update/ManifestSignature.h"

#include <gtest/gtest.h>

#include "client/assets/FullManifest.h"
#include "client/assets/MyManifest.h"

using HelpLuaCommon::AssetsRes::FullManifest;
using HelpLuaCommon::AssetsRes::MyManifest;
using Kind = ManifestSignature::Kind;

namespace {

// Pieces of a list end in "=", here two entries and a patch, while pieces of a manifest are lines.
// The signature follows the same ending, which is why the kind must be known to find it.
const std::string kList = "a,,5,100,x,H1=b,,7,9,y,H2=P:H0|64=";
const std::string kManifest = "ui=Assets/HotRes/ui/=0=a,b==4096=x=.png=9F2B\nI:EmojiAtlas.png,1024,1024,1,1\n";

class ManifestSignatureTest : public ::testing::Test {
 protected:
  // The fixture is rebuilt for each test, so both pairs are fresh and no test depends on a stored
  // key.
  ManifestSignature::KeyPair keys = *ManifestSignature::Generate();
  ManifestSignature::KeyPair other = *ManifestSignature::Generate();
};

}  // namespace

TEST_F(ManifestSignatureTest, ASignedTextVerifiesOnlyUnchangedWithItsKeyAndItsKind) {
  const std::string list = ManifestSignature::Sign(kList, Kind::ServerList, keys.secretKey);
  const std::string manifest = ManifestSignature::Sign(kManifest, Kind::FullManifest, keys.secretKey);
  EXPECT_TRUE(list.starts_with(kList + "S:"));
  EXPECT_TRUE(list.ends_with("="));
  EXPECT_TRUE(manifest.starts_with(kManifest + "S:"));
  EXPECT_TRUE(manifest.ends_with("\n"));
  EXPECT_EQ(ManifestSignature::Body(list, Kind::ServerList), kList);
  EXPECT_EQ(ManifestSignature::Body(manifest, Kind::FullManifest), kManifest);

  std::string flipped = list;
  // Index 3 is the 5 in "a,,5,100", so the list stays well formed and only the signature can
  // reveal the change.
  flipped[3] = '6';
  std::string changedSignature = manifest;
  // The digits start two characters after the body, behind "S:", so offset 5 is the fourth digit.
  // The choice between a and b ensures that the character differs from the one there.
  changedSignature[kManifest.size() + 5] = changedSignature[kManifest.size() + 5] == 'a' ? 'b' : 'a';
  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    const ManifestSignature::PublicKey* key;
    std::optional<std::string> verdict;
  };
  const std::string noSignature = "it carries no signature";
  const std::string doesNotVerify = "its signature does not verify with the configured key";
  // Text added after a valid signature reads as unsigned, not as a bad signature, because the
  // signature counts only as the last piece.
  const Case cases[] = {
      {"list", list, Kind::ServerList, &keys.publicKey, std::nullopt},
      {"manifest", manifest, Kind::FullManifest, &keys.publicKey, std::nullopt},
      {"another key", list, Kind::ServerList, &other.publicKey, doesNotVerify},
      {"a changed byte", flipped, Kind::ServerList, &keys.publicKey, doesNotVerify},
      {"a changed signature", changedSignature, Kind::FullManifest, &keys.publicKey, doesNotVerify},
      {"unsigned list", kList, Kind::ServerList, &keys.publicKey, noSignature},
      {"unsigned manifest", kManifest, Kind::FullManifest, &keys.publicKey, noSignature},
      {"something after the signature", list + "c,,1,1,z,H3=", Kind::ServerList, &keys.publicKey, noSignature},
      {"a line after the signature", manifest + "x=====1==\n", Kind::FullManifest, &keys.publicKey, noSignature},
      {"a short signature", kList + "S:abcd=", Kind::ServerList, &keys.publicKey,
       std::string("its signature is not 128 hexadecimal digits")},
      // A manifest's signature cannot pass for a list's, nor the other way round.
      {"list signed as manifest", ManifestSignature::Sign(kList, Kind::FullManifest, keys.secretKey), Kind::ServerList,
       &keys.publicKey, noSignature},
  };
  for (const auto& c : cases) EXPECT_EQ(ManifestSignature::Verify(c.text, c.kind, *c.key), c.verdict) << c.name;
}

TEST_F(ManifestSignatureTest, ReadersWithoutAKeySkipTheSignaturePiece) {
  auto list = MyManifest::Parse(ManifestSignature::Sign(kList, Kind::ServerList, keys.secretKey));
  ASSERT_TRUE(list);
  // Neither the patch piece nor the signature counts as an entry, so the list still has its two,
  // and the patch size of 64 still reads.
  EXPECT_EQ(list->Count(), 2u);
  EXPECT_EQ(list->GetPatch("H0"), 64u);
  FullManifest manifest;
  ASSERT_TRUE(manifest.ReadFrom(ManifestSignature::Sign(kManifest, Kind::FullManifest, keys.secretKey)));
  EXPECT_EQ(manifest.GetABs().size(), 1u);
  EXPECT_EQ(manifest.GetImageLine(), std::optional<std::string>("I:EmojiAtlas.png,1024,1024,1,1"));
}

TEST_F(ManifestSignatureTest, KeysReadBackFromTheirTextAndNothingElseReadsAsAKey) {
  const std::string text = ManifestSignature::ToText(keys.publicKey.data(), keys.publicKey.size());
  EXPECT_EQ(ManifestSignature::ParsePublicKey(" " + text + "\n"), keys.publicKey);
  EXPECT_EQ(ManifestSignature::ParseSecretKey(ManifestSignature::ToText(keys.secretKey.data(), keys.secretKey.size())),
            keys.secretKey);
  // Refused are empty text, a cut key, a key with four characters too many and a secret key's
  // text, so mixing up the two keys is caught when they are parsed.
  for (const std::string& bad : {std::string(), std::string("not-a-key"), text.substr(0, 20), text + "AAAA",
                                ManifestSignature::ToText(keys.secretKey.data(), keys.secretKey.size())})
    EXPECT_FALSE(ManifestSignature::ParsePublicKey(bad)) << bad;
}
