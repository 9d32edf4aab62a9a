// Scripts' view of the byte buffer and of byte strings.
#include "engine/lua/ByteBuffer.h"
#include "engine/lua/LuaClass.h"

namespace engine {
namespace {

std::shared_ptr<ByteBuffer> MakeEmpty() { return std::make_shared<ByteBuffer>(); }
// The buffer copies the bytes and starts at position 0, so later changes to the StringBytes do not
// show in it.
std::shared_ptr<ByteBuffer> MakeFrom(StringBytes bytes) { return std::make_shared<ByteBuffer>(bytes); }
std::shared_ptr<StringBytes> MakeBytes(StringBytes bytes) { return std::make_shared<StringBytes>(std::move(bytes)); }
// A negative size gives an empty string; cast directly to size_t it would ask for an enormous one.
// A size of 4 gives four zero bytes.
std::shared_ptr<StringBytes> MakeSized(int size) {
  return std::make_shared<StringBytes>(StringBytes{std::string(static_cast<size_t>(size < 0 ? 0 : size), '\0')});
}
double Length(ByteBuffer* b) { return static_cast<double>(b->Length()); }
double Position(ByteBuffer* b) { return static_cast<double>(b->Position()); }
// Negative values become 0 before the cast, since converting a negative double to an unsigned type
// is undefined. Fractions are cut off, so 2.7 means 2, and the buffer limits positions beyond its
// length.
void SetPosition(ByteBuffer* b, double p) { b->SetPosition(p < 0 ? 0 : static_cast<size_t>(p)); }
double BytesLength(StringBytes* s) { return static_cast<double>(s->Length()); }
std::string ReadString(ByteBuffer* b) { return b->ReadString(); }
void WriteString(ByteBuffer* b, std::string_view s) { b->WriteString(s); }
// Takes the script's StringBytes and passes on its text. The length goes in front, so three bytes
// take four in the buffer, and ReadBytes can find the end.
void WriteBytes(ByteBuffer* b, StringBytes s) { b->WriteBytes(s.data); }

}  // namespace

void LuaOpenByteBuffer(LuaRegistrar& reg) {
  // Both factories take one argument, so the argument types decide between them. Constructors are
  // tried in the order they were added, so that order matters if both accept a value.
  reg.Class<StringBytes>("StringBytes")
      .Factory<&MakeBytes>()
      .Factory<&MakeSized>()
      .Getter<&BytesLength>("Length")
      .Method<&StringBytes::Get>("Get")
      .Method<&StringBytes::Set>("Set")
      .Method<&StringBytes::ToString>("ToString");

  // Script names follow the width and sign of the C++ type: WriteByte is unsigned and WriteSByte
  // signed. Each write needs the read of the same name, because the buffer stores no type marks.
  // WriteRaw and ReadRaw are not bound, so texts and byte strings from scripts carry their length.
  reg.Class<ByteBuffer>("ByteBuffer")
      .Factory<&MakeEmpty>()
      .Factory<&MakeFrom>()
      .Getter<&Length>("Length")
      .Property<&Position, &SetPosition>("Position")
      .Method<&ByteBuffer::Clear>("Clear")
      .Method<&ByteBuffer::ToBytes>("ToBytes")
      .Method<&ByteBuffer::WriteBool>("WriteBool")
      .Method<&ByteBuffer::WriteU8>("WriteByte")
      .Method<&ByteBuffer::WriteI8>("WriteSByte")
      .Method<&ByteBuffer::WriteI16>("WriteShort")
      .Method<&ByteBuffer::WriteU16>("WriteUShort")
      .Method<&ByteBuffer::WriteI32>("WriteInt")
      .Method<&ByteBuffer::WriteU32>("WriteUInt")
      .Method<&ByteBuffer::WriteI48>("WriteInt48")
      .Method<&ByteBuffer::WriteU48>("WriteUInt48")
      .Method<&ByteBuffer::WriteI64>("WriteLong")
      .Method<&ByteBuffer::WriteU64>("WriteULong")
      .Method<&ByteBuffer::WriteFloat>("WriteFloat")
      .Method<&ByteBuffer::WriteDouble>("WriteDouble")
      .Method<&ByteBuffer::WriteVarI>("WriteVarInt")
      .Method<&ByteBuffer::WriteVarU>("WriteVarUInt")
      .Method<&WriteString>("WriteString")
      .Method<&WriteBytes>("WriteBytes")
      .Method<&ByteBuffer::ReadBool>("ReadBool")
      .Method<&ByteBuffer::ReadU8>("ReadByte")
      .Method<&ByteBuffer::ReadI8>("ReadSByte")
      .Method<&ByteBuffer::ReadI16>("ReadShort")
      .Method<&ByteBuffer::ReadU16>("ReadUShort")
      .Method<&ByteBuffer::ReadI32>("ReadInt")
      .Method<&ByteBuffer::ReadU32>("ReadUInt")
      .Method<&ByteBuffer::ReadI48>("ReadInt48")
      .Method<&ByteBuffer::ReadU48>("ReadUInt48")
      .Method<&ByteBuffer::ReadI64>("ReadLong")
      .Method<&ByteBuffer::ReadU64>("ReadULong")
      .Method<&ByteBuffer::ReadFloat>("ReadFloat")
      .Method<&ByteBuffer::ReadDouble>("ReadDouble")
      .Method<&ByteBuffer::ReadVarI>("ReadVarInt")
      .Method<&ByteBuffer::ReadVarU>("ReadVarUInt")
      .Method<&ReadString>("ReadString")
      .Method<&ByteBuffer::ReadBytes>("ReadBytes");
}

}  // namespace engine
