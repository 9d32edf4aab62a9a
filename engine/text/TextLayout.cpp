/*
 * Turns a string into measured pieces, and the pieces into line breaks or placed quads. Measure is
 * the common ground: Wrap reaches it through WrapAt and hands the pieces to BreakParagraph, while
 * Build measures each wrapped line again and lets Builder::Line walk its pieces with a pen. Both
 * steps therefore need the same settings, or the widths Build sees differ from those the text was
 * broken at. Working vectors live in a per-thread Scratch, and Build carries one Style from line
 * to line, so lines have to be built in order.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "engine/render/Texture2D.h"
#include "engine/text/FontFace.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextMarkup.h"
#include "engine/text/TextShaper.h"

namespace engine {

namespace {

// One position of a line: a character, a markup tag or a symbol, with its measured advance.
struct Piece {
  enum class Kind { Char, Tag, Symbol } kind = Kind::Char;
  // Piece numbers and character positions drift apart once a tag, one piece for several
  // characters, has been read; cuts in the text go through this index.
  size_t index = 0;  // in the line
  size_t length = 1;
  char32_t code = 0;
  MarkupTag tag;
  uint32_t symbol = 0;  // in the line's symbols (Symbol)
  // Glyph advances, or the scaled symbol width with its side paddings, plus spacingX; 0 for tags.
  // A character that owns no glyph, such as the second of a ligature, carries just the spacing.
  float advance = 0;
  // The glyphs whose cluster starts here (Char): a stretch of the line's glyphs.
  uint32_t firstGlyph = 0, glyphCount = 0;
  // Borrowed from the Faces given to Measure, so it may be followed only while that Faces lives.
  const FontFace* face = nullptr;  // the face those glyphs belong to
};

// A measured line. One is kept through a whole Wrap or Build and filled again for each line,
// so that measuring allocates only when a line is longer than any before it.
struct Measured {
  std::vector<Piece> pieces;
  std::vector<ShapedGlyph> glyphs;
  std::vector<TextSymbol> symbols;
  // The stretch being shaped; a glyph's cluster is an index into it.
  std::u32string run;
  const ShapedGlyph* GlyphsOf(const Piece& p) const { return glyphs.data() + p.firstGlyph; }
};

// Measuring state kept from call to call on a thread, so that laying text out allocates only
// when a text is longer than any before it. A call made while it is in use (a symbol source that
// lays text out itself) gets its own.
struct Scratch {
  Measured measured;
  std::vector<std::u32string_view> lines;
  bool busy = false;
};

// Borrows the thread's Scratch for one scope. If that is busy, the inner call works in own_,
// because the outer call is still iterating over its lines and pieces.
class ScratchUse {
 public:
  ScratchUse() : scratch_(Held().busy ? own_.emplace() : Held()) { scratch_.busy = true; }
  // Clears the flag of the Scratch actually used, so a nested call that worked in own_ leaves the
  // outer call's flag set.
  ~ScratchUse() { scratch_.busy = false; }
  // A copy would clear busy at its own end while the first holder was still working.
  ScratchUse(const ScratchUse&) = delete;
  ScratchUse& operator=(const ScratchUse&) = delete;
  Scratch& operator*() { return scratch_; }
  Scratch* operator->() { return &scratch_; }

 private:
  static Scratch& Held() {
    thread_local Scratch held;
    return held;
  }
  // Must be declared before scratch_: members are initialised in declaration order, and the
  // initialiser of scratch_ may call own_.emplace().
  std::optional<Scratch> own_;
  Scratch& scratch_;
};

// The label's face and its fallbacks at one pixel size.
struct Faces {
  // Keeps the faces alive for the raw pointers that For returns and the pieces hold.
  std::vector<std::shared_ptr<FontFace>> list;  // the main face first
  // Fallbacks that cannot be had at this size are left out; the main face is taken as given and
  // must not be null.
  Faces(const std::shared_ptr<FontFace>& main, const TextSettings& s, int pixelSize) {
    list.reserve(1 + s.fallbackFonts.size());
    list.push_back(main);
    for (const auto& font : s.fallbackFonts)
      if (auto face = FontFace::Get(font, pixelSize)) list.push_back(std::move(face));
  }
  // The first face that has the character, or the main face when none has it.
  const FontFace* For(char32_t c) const {
    // ASCII goes to the main face without a lookup, even where only a fallback has the glyph.
    if (c < 0x80 || list.size() == 1) return list[0].get();
    for (const auto& face : list)
      if (face->HasGlyph(c)) return face.get();
    return list[0].get();
  }
};

// East Asian ranges of Unicode (kana, ideographs, Hangul syllables, full-width and half-width
// forms), where a line may break without a space.
bool IsBreakableWide(char32_t c) { return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF); }

// Symbol sizes are meant for fontSize, so they shrink along with the text: scale 1.5 at pixel size
// 8 for font size 16 gives 0.75. The max avoids a division by zero.
float SymbolScale(const TextSymbol& s, int pixelSize, int fontSize) {
  return s.scale * static_cast<float>(pixelSize) / static_cast<float>(std::max(fontSize, 1));
}

// Splits a line into pieces and shapes its character runs (tags and symbols end a run), through
// the cache when there is one.
void Measure(std::u32string_view line, const Faces& faces, const TextSettings& s, int pixelSize, ShapeCache* cache,
             Measured& out) {
  std::vector<Piece>& pieces = out.pieces;
  pieces.clear();
  pieces.reserve(line.size());
  out.glyphs.clear();
  out.symbols.clear();
  for (size_t i = 0; i < line.size();) {
    Piece& p = pieces.emplace_back();
    p.index = i;
    p.code = line[i];
    // Tags come first, so characters inside a tag are never offered to the symbol source.
    if (s.encoding) {
      if (auto tag = ParseMarkupTag(line, i)) {
        p.kind = Piece::Kind::Tag;
        p.tag = *tag;
        p.length = tag->length;
        i += tag->length;
        continue;
      }
    }
    if (s.symbols) {
      if (auto symbol = s.symbols(line[i])) {
        p.kind = Piece::Kind::Symbol;
        p.symbol = static_cast<uint32_t>(out.symbols.size());
        float k = SymbolScale(*symbol, pixelSize, s.fontSize);
        p.advance = static_cast<float>(symbol->width + symbol->paddingLeft + symbol->paddingRight) * k;
        out.symbols.push_back(std::move(*symbol));
      }
    }
    ++i;
  }
  // Shape each stretch of characters between tags and symbols that one face draws.
  for (Piece& p : pieces)
    if (p.kind == Piece::Kind::Char) p.face = faces.For(p.code);
  // Pieces a to b - 1 form one run. In "ab[b]cd" the tag parts two runs, "ab" and "cd", so no
  // ligature or kerning reaches across it.
  for (size_t a = 0; a < pieces.size();) {
    if (pieces[a].kind != Piece::Kind::Char) {
      ++a;
      continue;
    }
    size_t b = a;
    std::u32string& run = out.run;
    run.clear();
    run.reserve(line.size());
    const FontFace* face = pieces[a].face;
    while (b < pieces.size() && pieces[b].kind == Piece::Kind::Char && pieces[b].face == face) run += pieces[b++].code;
    // The vector holds the glyphs of the whole line; those of this run start at base, and the
    // steps below leave earlier ones alone.
    const size_t base = out.glyphs.size();
    if (cache) cache->Shape(*face, run, out.glyphs);
    else TextShaper::ShapeInto(*face, run, out.glyphs);
    // Each glyph belongs to the piece its cluster starts at; advances add up in shaping order.
    auto owner = [&](const ShapedGlyph& g) { return a + std::min<size_t>(g.cluster, run.size() - 1); };
    // A piece records its glyphs as one start and a count, which works only if they lie side by
    // side.
    bool inOrder = true;
    for (size_t k = base, last = a; k < out.glyphs.size(); ++k) {
      const size_t o = owner(out.glyphs[k]);
      pieces[o].advance += out.glyphs[k].advance;
      inOrder = inOrder && o >= last;
      last = o;
    }
    // Clusters of a left-to-right run never go back; should they, each piece's glyphs are
    // still gathered together in the order shaping gave them.
    if (!inOrder)
      std::stable_sort(out.glyphs.begin() + static_cast<std::ptrdiff_t>(base), out.glyphs.end(),
                       [&](const ShapedGlyph& x, const ShapedGlyph& y) { return owner(x) < owner(y); });
    // Comes after any sorting, because firstGlyph is a position in the final order. Clusters 0, 0,
    // 2 in a run that starts at piece 5 give piece 5 two glyphs, piece 6 none and piece 7 one.
    for (size_t k = base; k < out.glyphs.size(); ++k) {
      Piece& p = pieces[owner(out.glyphs[k])];
      if (p.glyphCount++ == 0) p.firstGlyph = static_cast<uint32_t>(k);
    }
    a = b;
  }
  // The last piece of a line gets its spacing too; Build takes that one off before aligning.
  for (Piece& p : pieces)
    if (p.kind != Piece::Kind::Tag) p.advance += static_cast<float>(s.spacingX);
}

// Greedy line breaking of one paragraph at spaces (or between wide characters); a word longer
// than the width breaks where it must. Returns the break positions (index of the first piece of
// each new line) and whether the break replaces a space.
struct Break {
  size_t piece;
  bool dropsSpace;
};

// Walks the pieces once, remembering the latest chance to break and the width before it. With "ab
// cd", pieces 10 wide and a width of 35, the space is noted at width 20; c would reach 40, so the
// line ends at piece 2, 20 wide, and c opens the next. widest is only ever raised, so one variable
// can serve several paragraphs.
std::vector<Break> BreakParagraph(const std::vector<Piece>& pieces, float width, float* widest) {
  std::vector<Break> breaks;
  float lineWidth = 0;
  size_t lineStart = 0;
  std::optional<Break> lastChance;
  float widthAtChance = 0;
  bool lineHasContent = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.kind == Piece::Kind::Tag) continue;
    // A space does not force a break itself and may hang past the width; the test waits for the
    // next visible piece.
    if (p.kind == Piece::Kind::Char && p.code == U' ') {
      lastChance = Break{i, true};
      widthAtChance = lineWidth;
      lineWidth += p.advance;
      continue;
    }
    // The first visible piece of a line offers no chance, as nothing visible would stand before
    // the break.
    if (lineHasContent && p.kind == Piece::Kind::Char && IsBreakableWide(p.code)) {
      lastChance = Break{i, false};
      widthAtChance = lineWidth;
    }
    // A piece wider than the whole region still gets a line of its own: without content before it
    // there is no break.
    if (lineHasContent && lineWidth + p.advance > width) {
      // A chance at the line's very first piece, such as a leading space, is passed over, and the
      // word is cut before the current piece instead.
      Break b = lastChance && lastChance->piece > lineStart ? *lastChance : Break{i, false};
      *widest = std::max(*widest, b.piece == i && !b.dropsSpace ? lineWidth : widthAtChance);
      breaks.push_back(b);
      lineStart = b.dropsSpace ? b.piece + 1 : b.piece;
      // Measure what moved to the new line again.
      lineWidth = 0;
      for (size_t k = lineStart; k < i; ++k)
        if (pieces[k].kind != Piece::Kind::Tag) lineWidth += pieces[k].advance;
      // The carried-over pieces lie behind the latest chance, so forgetting it loses no later one.
      lastChance.reset();
      lineHasContent = lineStart < i;
    }
    lineWidth += p.advance;
    lineHasContent = true;
  }
  *widest = std::max(*widest, lineWidth);
  return breaks;
}

// Gives one part more than there are line feeds: empty text yields one empty line, and a closing
// line feed an empty last one. The parts are views, so the text must outlive them.
void SplitLines(std::u32string_view text, std::vector<std::u32string_view>& lines) {
  lines.clear();
  size_t start = 0;
  while (true) {
    size_t end = text.find(U'\n', start);
    if (end == std::u32string_view::npos) {
      lines.push_back(text.substr(start));
      return;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::u32string_view> SplitLines(std::u32string_view text) {
  std::vector<std::u32string_view> lines;
  SplitLines(text, lines);
  return lines;
}

struct Fitted {
  std::u32string text;
  int lines = 0;
  glm::vec2 size{0.0f};
};

// Copies the text and puts a line feed at each break, dropping nothing but the space a break
// replaces. Tags are copied whole, so that Build can read them again.
Fitted WrapAt(std::u32string_view text, const TextSettings& s, const std::shared_ptr<FontFace>& mainFace, int pixelSize,
              float width, ShapeCache* cache, Scratch& scratch) {
  Fitted out;
  out.text.reserve(text.size() + 8);
  const Faces faces(mainFace, s, pixelSize);
  const FontFace& face = *mainFace;
  Measured& measured = scratch.measured;
  float widest = 0;
  bool first = true;
  SplitLines(text, scratch.lines);
  for (std::u32string_view line : scratch.lines) {
    if (!first) out.text += U'\n';
    first = false;
    Measure(line, faces, s, pixelSize, cache, measured);
    const std::vector<Piece>& pieces = measured.pieces;
    auto breaks = BreakParagraph(pieces, width, &widest);
    size_t at = 0;
    for (const Break& b : breaks) {
      // For "ab cd" broken at its space, cut is 2: "ab" is copied and at becomes 3, past the
      // space.
      size_t cut = pieces[b.piece].index;
      out.text.append(line.substr(at, cut - at));
      out.text += U'\n';
      at = b.dropsSpace ? cut + 1 : cut;
    }
    out.text.append(line.substr(at));
    out.lines += static_cast<int>(breaks.size()) + 1;
  }
  // Vertical spacing counts between lines but not after the last: three lines of height 20 with
  // spacingY 4 take 3 * 24 - 4 = 68.
  const float lineStep = face.lineHeight() + static_cast<float>(s.spacingY);
  out.size = {widest, out.lines * lineStep - static_cast<float>(s.spacingY)};
  return out;
}

// The height limits the count in the clamping and shrinking modes, maxLines in all of them; the
// result is at least 1. One spacing is added back because the last line needs none: height 68 with
// a step of 24 and spacing 4 gives 72 / 24 = 3. The 0.01 keeps a quotient just under a whole
// number from costing a line.
int AllowedLines(const TextSettings& s, const FontFace& face) {
  int allowed = std::numeric_limits<int>::max();
  if (s.overflow == TextSettings::Overflow::ClampContent || s.overflow == TextSettings::Overflow::ShrinkContent) {
    const float step = face.lineHeight() + static_cast<float>(s.spacingY);
    allowed = std::max(1, static_cast<int>(std::floor((s.region.y + static_cast<float>(s.spacingY)) / step + 0.01f)));
  }
  if (s.maxLines > 0) allowed = std::min(allowed, s.maxLines);
  return allowed;
}

// Needs allowed to be at least 1, as AllowedLines ensures. Having more lines than allowed means
// that the line feeds searched for below exist.
void KeepLines(Fitted& f, int allowed, const FontFace& face, const TextSettings& s) {
  if (f.lines <= allowed) return;
  size_t at = 0;
  // Ends one past the last line feed to be dropped. Keeping 2 lines of "ab\ncd\nef" moves at to 3,
  // then 6, and the cut at 5 leaves "ab\ncd".
  for (int k = 0; k < allowed; ++k) at = f.text.find(U'\n', at) + 1;
  f.text.resize(at - 1);
  f.lines = allowed;
  f.size.y = allowed * (face.lineHeight() + static_cast<float>(s.spacingY)) - static_cast<float>(s.spacingY);
}

// Packs font id (bits 41 to 62), pixel size (32 to 40), bold (31) and glyph index (0 to 30). Bit
// 63 stays clear, which keeps glyph keys apart from symbol keys.
uint64_t GlyphKey(int fontId, int pixelSize, uint32_t glyph, bool bold) {
  return (static_cast<uint64_t>(fontId & 0x3FFFFF) << 41) | (static_cast<uint64_t>(pixelSize & 0x1FF) << 32) |
         (static_cast<uint64_t>(bold) << 31) | (glyph & 0x7FFFFFFF);
}

// Bit 63 marks a symbol; below it come the texture's id, x and y. The texture must not be null.
// Width and height are not in the key, so symbols with the same texture and corner share one
// entry.
uint64_t SymbolKey(const TextSymbol& s) {
  return (1ull << 63) | (static_cast<uint64_t>(s.texture->GetInstanceID() & 0x7FFFF) << 44) |
         (static_cast<uint64_t>(s.x & 0x3FFFFF) << 22) | static_cast<uint64_t>(s.y & 0x3FFFFF);
}

// Looks the glyph up and rasterises it only on a miss. Null means it could not be loaded, rendered
// or added; Line then draws nothing for it but still moves the pen.
const GlyphAtlas::Entry* GlyphEntry(GlyphAtlas& atlas, const FontFace& face, uint32_t glyph, bool bold) {
  uint64_t key = GlyphKey(face.fontId(), face.pixelSize(), glyph, bold);
  if (const auto* found = atlas.Find(key)) return found;
  FT_Face ft = face.ftFace();
  if (FT_Load_Glyph(ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  // Emboldening changes the outline, so it has to come before rendering.
  if (bold) FT_GlyphSlot_Embolden(ft->glyph);
  if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  // The slot is overwritten by the next FT_Load_Glyph on this face, so its bitmap is copied out.
  // Rows lie pitch bytes apart, which can be more than the width. Coverage goes into the alpha of
  // white pixels, leaving the colour to the quad.
  const FT_Bitmap& bm = ft->glyph->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  std::vector<glm::u8vec4> pixels(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      pixels[static_cast<size_t>(row) * w + col] = {255, 255, 255, bm.buffer[row * bm.pitch + col]};
  if (!atlas.Add(key, w, h, pixels.data(), ft->glyph->bitmap_left, ft->glyph->bitmap_top)) return nullptr;
  return atlas.Find(key);
}

// Stores the symbol at its own size; scaling happens when Line makes the quad.
const GlyphAtlas::Entry* SymbolEntry(GlyphAtlas& atlas, const TextSymbol& s) {
  if (!s.texture) return nullptr;
  uint64_t key = SymbolKey(s);
  if (const auto* found = atlas.Find(key)) return found;
  std::vector<glm::u8vec4> pixels(static_cast<size_t>(std::max(s.width, 0)) * std::max(s.height, 0));
  // Symbol rows count from the top and GetPixel is addressed from the bottom, hence the flip: in a
  // texture 64 high, y 10 and row 0 read row 53.
  const int texHeight = s.texture->height();
  for (int row = 0; row < s.height; ++row)
    for (int col = 0; col < s.width; ++col)
      pixels[static_cast<size_t>(row) * s.width + col] = s.texture->GetPixel(s.x + col, texHeight - 1 - (s.y + row));
  if (!atlas.Add(key, s.width, s.height, pixels.data())) return nullptr;
  return atlas.Find(key);
}

glm::u8vec4 Bytes(const glm::vec4& c) {
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// The quads of one line, placed with their pen positions; styled by the markup state.
struct Style {
  // A stack: the last colour applies and a pop brings back the one before. Empty means white,
  // which leaves the label colour as it is.
  std::vector<glm::vec4> colors;
  // A depth, not a flag, so nested ignore tags need as many closing ones.
  int ignoreColors = 0;
  bool bold = false, italic = false, underline = false, strike = false;
};

struct Builder {
  const TextSettings& s;
  const FontFace& face;
  GlyphAtlas& atlas;
  int pixelSize;
  std::vector<TextQuad> glyphs;
  std::vector<TextQuad> lines;
  // The bytes of the last colour made: glyphs mostly share their colour.
  std::optional<std::pair<glm::vec4, glm::u8vec4>> lastBytes;

  glm::u8vec4 BytesOf(const glm::vec4& c) {
    if (!lastBytes || lastBytes->first != c) lastBytes.emplace(c, Bytes(c));
    return lastBytes->second;
  }

  // r is (left, bottom, right, top). Each corner moves sideways by its height over the baseline
  // times shear: at 0.2, a top 20 above moves right by 4 and a bottom 5 below moves left by 1, so
  // slanted glyphs still stand on the baseline.
  void Quad(std::vector<TextQuad>& out, glm::vec4 r, const glm::vec4& uv, glm::u8vec4 colour, float shear, float baseline) {
    TextQuad q;
    q.corners[0] = {r.x + (r.y - baseline) * shear, r.y};
    q.corners[1] = {r.x + (r.w - baseline) * shear, r.w};
    q.corners[2] = {r.z + (r.w - baseline) * shear, r.w};
    q.corners[3] = {r.z + (r.y - baseline) * shear, r.y};
    q.uv[0] = {uv.x, uv.y};
    q.uv[1] = {uv.x, uv.w};
    q.uv[2] = {uv.z, uv.w};
    q.uv[3] = {uv.z, uv.y};
    q.color = colour;
    out.push_back(q);
  }

  // Moves a pen from x through the pieces. It advances by the measured widths even where nothing
  // is drawn, so the drawn line matches the one that was aligned.
  void Line(const Measured& measured, float x, float baseline, float extraPerSpace, Style& style) {
    float pen = x;
    const float thickness = std::max(1.0f, std::round(static_cast<float>(pixelSize) / 14.0f));
    for (const Piece& p : measured.pieces) {
      glm::vec4 colour = s.color * (style.colors.empty() ? glm::vec4(1.0f) : style.colors.back());
      float start = pen;
      switch (p.kind) {
        case Piece::Kind::Tag:
          // Changes the style for the pieces that follow; the continue skips the pen and the
          // underline code, as a tag takes no room.
          Apply(p.tag, style);
          continue;
        case Piece::Kind::Symbol: {
          const TextSymbol& sym = measured.symbols[p.symbol];
          if (const auto* e = SymbolEntry(atlas, sym)) {
            float k = SymbolScale(sym, pixelSize, s.fontSize);
            float w = static_cast<float>(sym.width) * k, h = static_cast<float>(sym.height) * k;
            // Halfway between the top and bottom of the font, with descender counted as a distance
            // downwards: ascender 16 and descender 4 put the middle 6 above the baseline.
            float middle = baseline + (face.ascender() - face.descender()) / 2.0f;
            float left = std::round(pen + static_cast<float>(sym.paddingLeft) * k);
            float bottom = std::round(middle - h / 2.0f);
            // Symbols take the label's alpha but neither its colour nor the markup's.
            Quad(glyphs, {left, bottom, left + w, bottom + h}, e->uv, Bytes({1.0f, 1.0f, 1.0f, s.color.a}), 0, baseline);
            glyphs.back().tinted = false;
          }
          break;
        }
        case Piece::Kind::Char: {
          const float shear = style.italic ? 0.2f : 0.0f;
          float gx = pen;
          const ShapedGlyph* shaped = measured.GlyphsOf(p);
          for (uint32_t n = 0; n < p.glyphCount; ++n) {
            const ShapedGlyph& g = shaped[n];
            const auto* e = GlyphEntry(atlas, *p.face, g.glyph, style.bold);
            if (e && e->width > 0) {
              // Rounding before adding the bitmap's whole-pixel bearing puts glyphs on whole
              // pixels. gx itself stays unrounded, so the errors do not add up.
              float left = std::round(gx + g.offsetX) + static_cast<float>(e->left);
              float top = std::round(baseline + g.offsetY) + static_cast<float>(e->top);
              Quad(glyphs, {left, top - static_cast<float>(e->height), left + static_cast<float>(e->width), top}, e->uv,
                   BytesOf(colour), shear, baseline);
            }
            gx += g.advance;
          }
          break;
        }
      }
      pen += p.advance;
      if (p.kind == Piece::Kind::Char && p.code == U' ') pen += extraPerSpace;
      const glm::vec4& white = atlas.white().uv;
      // Drawn piece by piece from start to pen, which includes letter spacing and justification,
      // so neighbouring stretches meet without gaps.
      if (style.underline) {
        float y = std::round(baseline - face.descender() / 2.0f);
        Quad(lines, {start, y - thickness, pen, y}, white, Bytes(colour), 0, baseline);
      }
      if (style.strike) {
        float y = std::round(baseline + face.ascender() * 0.3f);
        Quad(lines, {start, y, pen, y + thickness}, white, Bytes(colour), 0, baseline);
      }
    }
  }

  static void Apply(const MarkupTag& tag, Style& style) {
    using K = MarkupTag::Kind;
    switch (tag.kind) {
      case K::Color: if (!style.ignoreColors) style.colors.push_back(tag.color); break;
      // Pops are ignored together with pushes, which keeps the stack balanced through an ignored
      // section. The colour in force before it goes on applying.
      case K::PopColor: if (!style.ignoreColors && !style.colors.empty()) style.colors.pop_back(); break;
      case K::Bold: style.bold = true; break;
      case K::EndBold: style.bold = false; break;
      case K::Italic: style.italic = true; break;
      case K::EndItalic: style.italic = false; break;
      case K::Underline: style.underline = true; break;
      case K::EndUnderline: style.underline = false; break;
      case K::Strike: style.strike = true; break;
      case K::EndStrike: style.strike = false; break;
      case K::IgnoreColor: ++style.ignoreColors; break;
      case K::EndIgnoreColor: if (style.ignoreColors) --style.ignoreColors; break;
      default: break;  // sub- and superscript and links draw as plain text
    }
  }
};

float LineWidth(const std::vector<Piece>& pieces) {
  float w = 0;
  for (const Piece& p : pieces)
    if (p.kind != Piece::Kind::Tag) w += p.advance;
  return w;
}

}  // namespace

// Without a face the text comes back unbroken, with its own lines counted and a printed size of
// zero.
WrappedText TextLayout::Wrap(std::u32string_view text, const TextSettings& s, ShapeCache* cache) {
  WrappedText out;
  out.pixelSize = std::clamp(s.fontSize, 1, 512);
  auto face = FontFace::Get(s.font, out.pixelSize);
  if (!face) {
    out.text = text;
    out.lineCount = static_cast<int>(SplitLines(text).size());
    return out;
  }
  const bool unlimited = s.overflow == TextSettings::Overflow::ResizeFreely;
  // No line can exceed an infinite width, so only the text's own line feeds remain.
  const float width = unlimited ? std::numeric_limits<float>::infinity() : s.region.x;
  ScratchUse scratch;
  Fitted fitted = WrapAt(text, s, face, out.pixelSize, width, cache, *scratch);
  if (s.overflow == TextSettings::Overflow::ShrinkContent) {
    // Smaller and smaller sizes until the text fits the region (or the smallest size is reached).
    while (out.pixelSize > 1 && (fitted.lines > AllowedLines(s, *face) || fitted.size.x > s.region.x + 0.5f)) {
      --out.pixelSize;
      face = FontFace::Get(s.font, out.pixelSize);
      // Starts from the original text again, since breaks found at one size do not hold at
      // another. Spacing and region do not shrink with the font.
      fitted = WrapAt(text, s, face, out.pixelSize, width, cache, *scratch);
    }
  }
  // Applies in each overflow mode, because of maxLines, and also cuts text that is still too tall
  // at the smallest size.
  KeepLines(fitted, AllowedLines(s, *face), *face, s);
  out.text = std::move(fitted.text);
  out.lineCount = fitted.lines;
  out.printedSize = fitted.size;
  return out;
}

// Without a face the mesh stays empty. Otherwise each line is measured, aligned and drawn in turn,
// and the effect's copies are made from the finished quads.
TextMesh TextLayout::Build(std::u32string_view wrapped, int pixelSize, const TextSettings& s, const glm::vec4& rect,
                           GlyphAtlas& atlas, ShapeCache* cache) {
  TextMesh mesh;
  auto face = FontFace::Get(s.font, pixelSize);
  if (!face) return mesh;
  // Read before the first glyph is looked up, so that a change made by adding glyphs shows at the
  // end.
  const uint64_t generation = atlas.generation();
  const Faces faces(face, s, pixelSize);
  Builder builder{s, *face, atlas, face->pixelSize(), {}, {}, {}};
  builder.glyphs.reserve(wrapped.size());
  ScratchUse scratch;
  std::vector<std::u32string_view>& lines = scratch->lines;
  SplitLines(wrapped, lines);
  const float lineStep = face->lineHeight() + static_cast<float>(s.spacingY);
  const float height = static_cast<float>(lines.size()) * lineStep - static_cast<float>(s.spacingY);
  const float regionHeight = rect.w - rect.y, regionWidth = rect.z - rect.x;
  float top = rect.w;
  // Text taller than the region sticks out equally above and below. With a region from 0 to 100
  // and a height of 60, top is 80.
  if (s.vertical == TextSettings::VerticalAlignment::Middle) top = rect.w - (regionHeight - height) / 2.0f;
  else if (s.vertical == TextSettings::VerticalAlignment::Bottom) top = rect.y + height;
  top = std::round(top);
  Style style;
  float widest = 0;
  Measured& measured = scratch->measured;
  for (size_t k = 0; k < lines.size(); ++k) {
    Measure(lines[k], faces, s, builder.pixelSize, cache, measured);
    const std::vector<Piece>& pieces = measured.pieces;
    float width = LineWidth(pieces) - (pieces.empty() ? 0.0f : static_cast<float>(s.spacingX));
    widest = std::max(widest, width);
    float x = rect.x, extra = 0;
    switch (s.alignment) {
      case TextSettings::Alignment::Left: break;
      case TextSettings::Alignment::Center: x = rect.x + (regionWidth - width) / 2.0f; break;
      case TextSettings::Alignment::Right: x = rect.z - width; break;
      case TextSettings::Alignment::Justified: {
        int spaces = static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) {
          return p.kind == Piece::Kind::Char && p.code == U' ';
        }));
        // The last line keeps its natural width. Otherwise the gap is shared out: 80 wide in a
        // region of 100 with 4 spaces adds 5 to each.
        if (k + 1 < lines.size() && spaces > 0 && width < regionWidth) extra = (regionWidth - width) / spaces;
        break;
      }
    }
    // Lines go downwards, y being up: top 80, ascender 16 and a step of 20 put the third baseline
    // at 80 - 16 - 40 = 24.
    float baseline = top - face->ascender() - static_cast<float>(k) * lineStep;
    builder.Line(measured, std::round(x), std::round(baseline), extra, style);
  }
  // Lines go under the glyphs; the effect's copies go under both.
  std::vector<TextQuad> main;
  if (builder.lines.empty()) {
    main = std::move(builder.glyphs);
  } else {
    main = std::move(builder.lines);
    main.insert(main.end(), builder.glyphs.begin(), builder.glyphs.end());
  }
  std::vector<glm::vec2> offsets;
  // A positive y distance means downwards, so the shadow negates it.
  const glm::vec2 d = s.effectDistance;
  if (s.effect == TextSettings::Effect::Shadow) offsets = {{d.x, -d.y}};
  else if (s.effect == TextSettings::Effect::Outline) offsets = {{d.x, -d.y}, {-d.x, d.y}, {d.x, d.y}, {-d.x, -d.y}};
  else if (s.effect == TextSettings::Effect::Outline8)
    offsets = {{d.x, -d.y}, {-d.x, d.y}, {d.x, d.y}, {-d.x, -d.y}, {0, -d.y}, {0, d.y}, {d.x, 0}, {-d.x, 0}};
  for (const glm::vec2& o : offsets) {
    for (TextQuad q : main) {
      for (auto& c : q.corners) c += o;
      // The quad's alpha scales the effect's, so faded text casts a fainter effect: 0.5 with a
      // quad alpha of 128 gives 64.
      q.color = Bytes({s.effectColor.r, s.effectColor.g, s.effectColor.b,
                       s.effectColor.a * static_cast<float>(q.color.a) / 255.0f});
      mesh.quads.push_back(q);
    }
  }
  // Has to be taken before the main quads are appended, since it marks where the copies end.
  mesh.effectQuads = mesh.quads.size();
  if (mesh.quads.empty()) mesh.quads = std::move(main);
  else mesh.quads.insert(mesh.quads.end(), main.begin(), main.end());
  mesh.printedSize = {widest, height};
  // A glyph added while building may have started a new generation: the caller builds again.
  mesh.atlasGeneration = atlas.generation() == generation ? generation : 0;
  atlas.Apply();
  return mesh;
}

}  // namespace engine
