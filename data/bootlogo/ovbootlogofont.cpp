/*
 * Builds the table of start screen glyphs at compile time. glyph() turns five strings, which
 * picture the character, into a FontLetter, and font_alphabet gathers the resulting constants for
 * the code that draws text. Since the whole table is a constant, it is ready even for code that
 * looks up a letter during static initialisation. Glyphs hold no spacing of their own: the blank
 * column between two characters is added when a text is put together.
 */
#include "data/bootlogo/ovbootlogofont.h"

#include <array>
#include <string_view>

namespace {

/// Builds a glyph from its \a rows, top row first, in which '#' is a lit pixel.
constexpr FontLetter glyph(char character, const std::array<std::string_view, FontLetter::Height> &rows)
{
    // The top row sets the width. The empty braces switch all pixels off first, so columns beyond
    // the width stay 0: a '1' uses columns 0 and 1 and leaves 2 to 4 blank.
    FontLetter letter = {character, quint8(rows.front().size()), {}};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // A row shorter than the top one makes at() throw, and a glyph wider than MaximumWidth
        // writes outside its pixels; in a constexpr constant, either stops the build. Extra
        // columns of a longer row are ignored.
        for (std::size_t col = 0; col < letter.width; ++col)
            letter.pixels[row][col] = rows[row].at(col) == '#';
    }
    return letter;
}

constexpr FontLetter letter_A = glyph('A', {".#.", "#.#", "###", "#.#", "#.#"});
constexpr FontLetter letter_B = glyph('B', {"##.", "#.#", "##.", "#.#", "##."});
constexpr FontLetter letter_C = glyph('C', {".##", "#..", "#..", "#..", ".##"});
constexpr FontLetter letter_D = glyph('D', {"##.", "#.#", "#.#", "#.#", "##."});
constexpr FontLetter letter_E = glyph('E', {"###", "#..", "##.", "#..", "###"});
constexpr FontLetter letter_F = glyph('F', {"###", "#..", "###", "#..", "#.."});
constexpr FontLetter letter_G = glyph('G', {"###", "#..", "#.#", "#.#", "###"});
constexpr FontLetter letter_H = glyph('H', {"#.#", "#.#", "###", "#.#", "#.#"});
constexpr FontLetter letter_I = glyph('I', {"###", ".#.", ".#.", ".#.", "###"});
constexpr FontLetter letter_J = glyph('J', {"..#", "..#", "..#", "#.#", "###"});
constexpr FontLetter letter_K = glyph('K', {"#..#", "#.#.", "##..", "#.#.", "#..#"});
constexpr FontLetter letter_L = glyph('L', {"#..", "#..", "#..", "#..", "###"});
// M, like W, fills all five columns that MaximumWidth allows.
constexpr FontLetter letter_M = glyph('M', {"##.##", "#.#.#", "#.#.#", "#...#", "#...#"});
constexpr FontLetter letter_N = glyph('N', {"#..#", "##.#", "#.##", "#..#", "#..#"});
constexpr FontLetter letter_O = glyph('O', {"###", "#.#", "#.#", "#.#", "###"});
constexpr FontLetter letter_P = glyph('P', {"##.", "#.#", "##.", "#..", "#.."});
constexpr FontLetter letter_Q = glyph('Q', {".##.", "#..#", "#..#", "#.##", ".###"});
constexpr FontLetter letter_R = glyph('R', {"##.", "#.#", "##.", "#.#", "#.#"});
constexpr FontLetter letter_S = glyph('S', {"###", "#..", "###", "..#", "###"});
constexpr FontLetter letter_T = glyph('T', {"###", ".#.", ".#.", ".#.", ".#."});
constexpr FontLetter letter_U = glyph('U', {"#.#", "#.#", "#.#", "#.#", "###"});
constexpr FontLetter letter_V = glyph('V', {"#.#", "#.#", "#.#", "#.#", ".#."});
constexpr FontLetter letter_W = glyph('W', {"#...#", "#...#", "#.#.#", "#.#.#", ".#.#."});
constexpr FontLetter letter_X = glyph('X', {"#.#", ".#.", ".#.", ".#.", "#.#"});
constexpr FontLetter letter_Y = glyph('Y', {"#.#", "#.#", ".#.", ".#.", ".#."});
constexpr FontLetter letter_Z = glyph('Z', {"###", "..#", ".#.", "#..", "###"});
constexpr FontLetter letter_0 = glyph('0', {".#.", "#.#", "#.#", "#.#", ".#."});
// Digits differ in width: "11" takes 2 + 1 + 2 = 5 columns, "22" takes 7.
constexpr FontLetter letter_1 = glyph('1', {".#", "##", ".#", ".#", ".#"});
constexpr FontLetter letter_2 = glyph('2', {".#.", "#.#", "..#", ".#.", "###"});
constexpr FontLetter letter_3 = glyph('3', {"##.", "..#", ".#.", "..#", "##."});
constexpr FontLetter letter_4 = glyph('4', {"#.#", "#.#", "###", "..#", "..#"});
constexpr FontLetter letter_5 = glyph('5', {"###", "#..", "##.", "..#", "##."});
constexpr FontLetter letter_6 = glyph('6', {".##", "#..", "###", "#.#", "###"});
constexpr FontLetter letter_7 = glyph('7', {"###", "..#", ".#.", ".#.", "#.."});
constexpr FontLetter letter_8 = glyph('8', {"###", "#.#", "###", "#.#", "###"});
constexpr FontLetter letter_9 = glyph('9', {"###", "#.#", "###", "..#", ".#."});
constexpr FontLetter letter_dot = glyph('.', {".", ".", ".", ".", "#"});
constexpr FontLetter letter_colon = glyph(':', {".", ".", "#", ".", "#"});
constexpr FontLetter letter_dash = glyph('-', {"..", "..", "##", "..", ".."});
constexpr FontLetter letter_exclamation = glyph('!', {"#", "#", "#", ".", "#"});
constexpr FontLetter letter_plus = glyph('+', {"...", ".#.", "###", ".#.", "..."});
// One column wide, so with the blank column on either side a space keeps two words three columns
// apart.
constexpr FontLetter letter_space = glyph(' ', {".", ".", ".", ".", "."});
constexpr FontLetter letter_underscore = glyph('_', {"...", "...", "...", "...", "###"});

} // namespace

// The array has FontLetterCount places: one entry too many stops the build, but one too few would
// leave an empty glyph of width 0 at the end. A new glyph therefore needs its constant, its entry
// here and a higher count.
const FontLetter font_alphabet[FontLetterCount] = {
    letter_A,    letter_B,     letter_C,          letter_D, letter_E,   letter_F,     letter_G,    letter_H,
    letter_I,    letter_J,     letter_K,          letter_L, letter_M,   letter_N,     letter_O,    letter_P,
    letter_Q,    letter_R,     letter_S,          letter_T, letter_U,   letter_V,     letter_W,    letter_X,
    letter_Y,    letter_Z,     letter_0,          letter_1, letter_2,   letter_3,     letter_4,    letter_5,
    letter_6,    letter_7,     letter_8,          letter_9, letter_dot, letter_colon, letter_dash, letter_exclamation,
    letter_plus, letter_space, letter_underscore,
};
