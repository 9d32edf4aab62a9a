/*
 * Tests the binary buffer first directly from C++ and then through its script binding. Values have
 * to be read in the order and with the types they were written, because each read advances a
 * shared position. The script tests run inside a Lua fixture whose Run returns an empty text on
 * success and the error message otherwise, so asserts inside a script surface as a failed
 * comparison.
 */
#include <cmath>

#include "engine/lua/ByteBuffer.h"
#include "tests/engine/lua/LuaTestSupport.h"

using namespace engine;
using engine::test::LuaFixture;

namespace {

TEST(ByteBuffer, TypedValuesRoundTrip) {
  ByteBuffer b;
  b.WriteBool(true);
  b.WriteI8(-5);
  b.WriteU16(0xBEEF);
  b.WriteI32(-123456);
  b.WriteI48(-(int64_t{1} << 40));
  b.WriteU48(0xFFFFFFFFFFFFull);
  b.WriteI64(-(int64_t{1} << 60));
  b.WriteFloat(2.5f);
  b.WriteDouble(-1e300);
  b.WriteVarI(-300);
  b.WriteVarU(1u << 31);
  b.WriteString("hé\0llo");
  EXPECT_TRUE(b.ReadBool());
  EXPECT_EQ(b.ReadI8(), -5);
  EXPECT_EQ(b.ReadU16(), 0xBEEF);
  EXPECT_EQ(b.ReadI32(), -123456);
  EXPECT_EQ(b.ReadI48(), -(int64_t{1} << 40));
  EXPECT_EQ(b.ReadU48(), 0xFFFFFFFFFFFFull);
  EXPECT_EQ(b.ReadI64(), -(int64_t{1} << 60));
  EXPECT_EQ(b.ReadFloat(), 2.5f);
  EXPECT_EQ(b.ReadDouble(), -1e300);
  EXPECT_EQ(b.ReadVarI(), -300);
  EXPECT_EQ(b.ReadVarU(), 1u << 31);
  // A plain literal converts to a string up to its first zero byte, so only the part before it was
  // written.
  EXPECT_EQ(b.ReadString(), "hé");
  EXPECT_EQ(b.Remaining(), 0u);
}

TEST(ByteBuffer, NumbersAreBigEndian) {
  ByteBuffer b;
  b.WriteU32(0x01020304);
  // The explicit length makes the comparison cover exactly four bytes, highest first.
  EXPECT_EQ(b.Data(), std::string("\x01\x02\x03\x04", 4));
}

TEST(ByteBuffer, ReadingPastTheEndFailsAndKeepsThePosition) {
  ByteBuffer b(std::string("\x05\x61", 2));  // a text announcing 5 bytes, holding 1
  EXPECT_THROW(b.ReadString(), std::out_of_range);
  // The length byte was consumed before the failure was found, so the position has to return to 0.
  // That is why ReadU8 further down still sees the 5.
  EXPECT_EQ(b.Position(), 0u);
  EXPECT_THROW(b.ReadU32(), std::out_of_range);
  EXPECT_EQ(b.ReadU8(), 5);
  // No byte here ends a variable-length number, so reading must stop with an error.
  ByteBuffer endless(std::string(12, '\xFF'));
  EXPECT_THROW(endless.ReadVarU(), std::out_of_range);
}

class ScriptByteBuffer : public LuaFixture {};

// The numbers sit near type limits: 4000000000 needs an unsigned 32-bit value and 281474976710655
// is 2^48 - 1. Setting Position back to 0 allows a second read.
TEST_F(ScriptByteBuffer, ScriptsWriteAndReadEveryKind) {
  EXPECT_EQ(Run(R"(
    local b = ByteBuffer()
    b:WriteBool(true) b:WriteByte(200) b:WriteSByte(-3) b:WriteShort(-2) b:WriteUShort(65535)
    b:WriteInt(-7) b:WriteUInt(4000000000) b:WriteInt48(-5) b:WriteUInt48(281474976710655)
    b:WriteLong(-9) b:WriteULong(12345) b:WriteFloat(0.5) b:WriteDouble(0.1)
    b:WriteVarInt(-1) b:WriteVarUInt(300) b:WriteString("text") b:WriteBytes(StringBytes("a\0b"))
    local r = ByteBuffer(b:ToBytes())
    assert(r.Length == b.Length)
    assert(r:ReadBool() == true and r:ReadByte() == 200 and r:ReadSByte() == -3 and r:ReadShort() == -2)
    assert(r:ReadUShort() == 65535 and r:ReadInt() == -7 and r:ReadUInt() == 4000000000)
    assert(r:ReadInt48() == -5 and r:ReadUInt48() == 281474976710655 and r:ReadLong() == -9 and r:ReadULong() == 12345)
    assert(r:ReadFloat() == 0.5 and r:ReadDouble() == 0.1 and r:ReadVarInt() == -1 and r:ReadVarUInt() == 300)
    assert(r:ReadString() == "text")
    local bytes = r:ReadBytes()
    assert(bytes.Length == 3 and bytes:Get(1) == 0 and bytes:ToString() == "a\0b")
    assert(r.Position == r.Length)
    r.Position = 0
    assert(r:ReadBool())
  )"), "");
}

TEST_F(ScriptByteBuffer, ReadingPastTheEndIsAScriptError) {
  // A new buffer is empty, so the C++ exception must arrive as a Lua error.
  std::string error = Run("ByteBuffer():ReadInt()");
  EXPECT_TRUE(Contains(error, "read past the end of the buffer")) << error;
}

}  // namespace
