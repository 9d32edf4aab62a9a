/*
 * Feeds byte strings to RTCFrameReader without a socket and checks the messages, failures and
 * empty frames it hands to its sink. A received frame is a big-endian length, a flag byte and a
 * payload, where the length counts the flag and the payload but not itself. A bad gzip payload
 * costs one message, since the length still shows where the next frame begins; a bad length ends
 * the stream. FeedAll cuts the input into steps, and a reader keeps its state between calls, so
 * one frame may span several of them.
 */
#include "client/net/RTCFrameReader.h"

#include <gtest/gtest.h>

#include "RawPeer.h"
#include "client/net/RTCMessage.h"
#include "client/net/RTCUtility.h"

using namespace HelpLuaCommon::Network;
using rawpeer::Be32;
using rawpeer::Frame;
using rawpeer::Gzip;

namespace {

struct Fed {
  std::vector<std::string> messages;
  std::vector<std::string> failures;
  int empty = 0;
};

// Sorts each delivered frame by kind and stops at the first Feed that returns false, as a receive
// loop would. The default step passes everything in one call: after it, at becomes SIZE_MAX and
// the loop ends.
Fed FeedAll(RTCFrameReader& reader, const std::string& bytes, size_t step = SIZE_MAX) {
  Fed fed;
  auto sink = [&](RTCFrameReader::Frame&& f) {
    if (f.kind == RTCFrameReader::FrameKind::Message) fed.messages.push_back(f.message.Content);
    else if (f.kind == RTCFrameReader::FrameKind::InflateFailed) fed.failures.push_back(f.error);
    else ++fed.empty;
  };
  for (size_t at = 0; at < bytes.size(); at += step)
    if (!reader.Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(step, bytes.size() - at), true, sink))
      break;
  return fed;
}

}  // namespace

TEST(RTCUtility, LengthsAreBigEndianSigned) {
  EXPECT_EQ(Be32(0x01020304), std::string("\x01\x02\x03\x04", 4));
  // Four bytes are read and the fifth, 0x77, is ignored: 0xFFFFFFFE is -2 as a signed value. Three
  // bytes are too few and throw.
  const uint8_t minus[] = {0xFF, 0xFF, 0xFF, 0xFE, 0x77};
  EXPECT_EQ(RTCUtility::ConvertBytesToInt(minus), -2);
  EXPECT_THROW(RTCUtility::ConvertBytesToInt(std::span<const uint8_t>(minus, 3)), std::invalid_argument);
}

TEST(RTCMessage, ConvertsTextAsLatin1CodeUnits) {
  // Each UTF-16 unit keeps its low byte, so U+00E9 becomes 0xE9 while U+4E2D loses its high byte
  // and becomes 0x2D. Text outside Latin-1 does not survive the conversion.
  EXPECT_EQ(RTCMessage::Convert(std::u16string(u"A\u00e9\u4e2d")), std::string("A\xe9\x2d", 3));
  EXPECT_EQ(RTCMessage(std::string("\xff\x01", 2)).String(), std::u16string(u"\u00ff\u0001"));
  EXPECT_EQ(RTCMessage(std::u16string_view(u"hi")).Content, "hi");
}

TEST(RTCFrameReader, PlainFramesInAnySplitAndJoined) {
  const std::string stream = Frame("one") + Frame("two", 2) + Frame("", 0) + Frame("three");
  for (size_t step : {size_t{1}, size_t{3}, size_t{7}, SIZE_MAX}) {
    RTCFrameReader reader;
    Fed fed = FeedAll(reader, stream, step);
    EXPECT_EQ(fed.messages, (std::vector<std::string>{"one", "two", "three"})) << "step " << step;
    EXPECT_EQ(fed.empty, 1);  // the frame of N 1 (flag only) delivers nothing
  }
}

TEST(RTCFrameReader, GzipPayloadsInflate) {
  std::string big(300000, 'x');
  // Changing every seventh byte keeps the text from being one single run, so bytes lost or swapped
  // while inflating in pieces would show in the comparison.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  RTCFrameReader reader;
  Fed fed = FeedAll(reader, Frame(Gzip("hello"), 1) + Frame(Gzip(big), 1) + Frame(Gzip("a") + Gzip("b"), 1), 1000);
  ASSERT_EQ(fed.messages.size(), 3u);
  EXPECT_EQ(fed.messages[0], "hello");
  EXPECT_EQ(fed.messages[1], big);
  EXPECT_EQ(fed.messages[2], "ab");  // members one after another
}

TEST(RTCFrameReader, BadGzipFailsThatMessageOnly) {
  // Ten bytes are just the fixed gzip header, so this payload starts out valid and then ends
  // before any compressed data, unlike "not gzip", which fails at its first bytes.
  const std::string truncated = Gzip("truncated payload").substr(0, 10);
  RTCFrameReader reader;
  Fed fed = FeedAll(reader, Frame("not gzip", 1) + Frame(truncated, 1) + Frame("next"));
  EXPECT_EQ(fed.failures.size(), 2u);
  EXPECT_EQ(fed.messages, std::vector<std::string>{"next"});
}

TEST(RTCFrameReader, InflateStopsAtTheFrameLimitAndTheRatio) {
  RTCLimits limits;
  limits.maxFrameBytes = 1 << 20;
  // A ratio this high lets about 2 KiB grow to roughly 2 MB, so the 1 MiB frame limit is the one
  // that stops the inflating.
  limits.maxInflateRatio = 1000;
  const std::string bomb = Gzip(std::string(2 << 20, '\0'));  // about 2 KiB inflating to 2 MiB
  RTCFrameReader reader(limits);
  Fed fed = FeedAll(reader, Frame(bomb, 1) + Frame("after"));
  ASSERT_EQ(fed.failures.size(), 1u);
  EXPECT_NE(fed.failures[0].find("larger than"), std::string::npos);
  EXPECT_EQ(fed.messages, std::vector<std::string>{"after"});

  limits.maxInflateRatio = 4;  // 200 KiB of zeros from about 200 bytes
  RTCFrameReader strict(limits);
  // At a ratio of 4, about 200 bytes may grow to some 800, so 200 KiB fails. The 60 KiB message
  // breaks the ratio as well but stays under the 64 KiB allowance.
  fed = FeedAll(strict, Frame(Gzip(std::string(200 << 10, '\0')), 1) + Frame(Gzip(std::string(60 << 10, '\0')), 1));
  EXPECT_EQ(fed.failures.size(), 1u);
  EXPECT_EQ(fed.messages.size(), 1u);  // small messages may pass the ratio up to 64 KiB
}

TEST(RTCFrameReader, LengthsOutsideTheBoundStopTheStream) {
  RTCLimits limits;
  limits.maxFrameBytes = 1000;
  for (int32_t n : {0, -1, INT32_MIN, 1001, INT32_MAX}) {
    RTCFrameReader reader(limits);
    // Once a length is wrong there is no telling where the next frame starts, so "after" must not
    // be delivered even though its bytes are intact.
    Fed fed = FeedAll(reader, Frame("before") + Be32(n) + std::string(20, 'z') + Frame("after"));
    EXPECT_TRUE(reader.failed()) << n;
    EXPECT_EQ(fed.messages, std::vector<std::string>{"before"}) << n;
    EXPECT_EQ(reader.ReceiveBufferSize(), RTCFrameReader::RECEIVE_BLOCK) << "nothing allocated for " << n;
  }
  RTCFrameReader exact(limits);
  // 999 bytes and the flag make a length of exactly 1000, which is still allowed; 1001 above is
  // the first that is not.
  EXPECT_EQ(FeedAll(exact, Frame(std::string(999, 'q'))).messages.size(), 1u);
}

TEST(RTCFrameReader, BufferGrowsInBlocksAndFallsBackAfterLargeFrames) {
  RTCFrameReader reader;
  EXPECT_EQ(reader.ReceiveBufferSize(), 16384u);
  // 19999 bytes and the flag are 20000, which takes two blocks of 16384. The buffer keeps that
  // size once the frame is done.
  FeedAll(reader, Frame(std::string(19999, 'a')), 5000);
  EXPECT_EQ(reader.ReceiveBufferSize(), 32768u);
  // The flag and 60000 bytes leave 9999 of the 70000 outstanding. The buffer is sized for the
  // whole frame, five blocks or 81920, and the last part fed below lets it fall back to one.
  FeedAll(reader, Be32(70000) + std::string(1, '\0') + std::string(60000, 'b'));
  EXPECT_EQ(reader.ReceiveBufferSize(), 81920u);  // while the 70000-byte frame is read
  FeedAll(reader, std::string(9999, 'b'));
  EXPECT_EQ(reader.ReceiveBufferSize(), 16384u);
}

TEST(RTCFrameReader, FramesAreDroppedWhenNobodyListens) {
  RTCFrameReader reader;
  int calls = 0;
  const std::string bytes = Frame("a") + Frame("not gzip", 1);
  // With false for the listening argument the sink is skipped for the bad gzip frame too, and Feed
  // still returns true, so the stream stays in step.
  EXPECT_TRUE(reader.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false,
                          [&](RTCFrameReader::Frame&&) { ++calls; }));
  EXPECT_EQ(calls, 0);
}
