#include "core/device/script/ovpcode_p.h"
#include "core/device/script/ovpcodescript.h"

#include <cstring>
#include <limits>

using OvPcode::Token;

namespace {

bool isOneOf(char c, const char *characters)
{
    return c != '\0' && std::strchr(characters, c);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexLetter(char c)
{
    return isOneOf(c, "abcdefABCDEF");
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSeparator(char c)
{
    return isOneOf(c, " ,\t\r\n");
}

bool atComment(const char *text)
{
    return text[0] == '/' && text[1] == '/';
}

const char *skipSeparatorsAndComments(const char *text)
{
    while (isSeparator(*text) || atComment(text))
        text += atComment(text) ? std::strcspn(text, "\r\n") : 1;
    return text;
}

int wordLength(const char *text)
{
    const char *end = text;
    while ((isLetter(*end) || isDigit(*end) || isOneOf(*end, "-_./")) && !atComment(end))
        ++end;
    return int(end - text);
}

void evaluateInteger(Token &token)
{
    const bool negative = token.text.startsWith('-');
    const quint32 base = token.kind == Token::Hexadecimal ? 16 : 10;
    quint32 magnitude = 0;
    for (const char c : token.text.mid(negative ? 1 : 0).toLower()) {
        const quint64 next = quint64(magnitude) * base + quint64(isDigit(c) ? c - '0' : c - 'a' + 10);
        token.overflow |= next > quint64(std::numeric_limits<int>::max());
        magnitude = quint32(next);
    }
    token.value = int(negative ? 0 - magnitude : magnitude);
}

/// Reads as far as the characters can belong to a number. A malformed one is an error that still
/// tells how far that is.
Token readNumber(const char *text)
{
    const char *end = text + (*text == '-' ? 1 : 0);
    bool digits = false;
    bool hexadecimal = false;
    bool point = false;
    for (; isDigit(*end) || isHexLetter(*end) || (*end == '.' && !point); ++end) {
        point |= *end == '.';
        digits |= *end != '.';
        hexadecimal |= isHexLetter(*end);
    }
    if (!digits)
        return {};

    const bool suffix = isOneOf(*end, "hH");
    hexadecimal |= suffix;
    Token token{Token::Error, QByteArray(text, int(end - text)), int(end - text) + (suffix ? 1 : 0)};
    // ADD is the mnemonic, met where an operand is missing.
    if ((point && hexadecimal) || (suffix && isLetter(end[1])) || qstricmp(token.text.constData(), "ADD") == 0)
        return token;

    token.kind = point ? Token::Fraction : hexadecimal ? Token::Hexadecimal : Token::Decimal;
    if (token.isInteger())
        evaluateInteger(token);
    return token;
}

Token readString(const char *text)
{
    const char *closing = std::strchr(text + 1, '"');
    if (!closing)
        return {};
    return {Token::String, QByteArray(text + 1, int(closing - text) - 1), int(closing - text) + 1};
}

Token readWord(const char *text, int mode)
{
    const int length = wordLength(text);
    if (length == 0 || (text[length] == '"' && !(mode & OvPcodeScript::QuotedStrings)))
        return {};

    const bool numbers = mode & OvPcodeScript::Numbers;
    const bool identifiers = mode & OvPcodeScript::Identifiers;
    if (text[length] == ':') {
        const bool strayNumber = !identifiers && !numbers && isDigit(*text);
        if (!(mode & OvPcodeScript::LabelDefinitions) || strayNumber)
            return {};
        return {Token::Label, QByteArray(text, length + 1), length + 1};
    }

    if (const Token number = readNumber(text); numbers && number.consumed == length)
        return number;
    // Where a variable is due, its name may stand with or without quotes.
    if (identifiers || (numbers && (mode & OvPcodeScript::QuotedStrings)))
        return {Token::Name, QByteArray(text, length), length};
    return {};
}

} // namespace

Token OvPcode::readToken(const char *text, int mode)
{
    const char *start = skipSeparatorsAndComments(text);
    if (*start == '\0')
        return {Token::End, {}};

    Token token;
    if (*start != '"')
        token = mode == OvPcodeScript::Numbers ? readNumber(start) : readWord(start, mode);
    else if (mode & OvPcodeScript::QuotedStrings)
        token = readString(start);

    if (!token.isValid() || token.text.size() > OvPcodeScript::MaxTokenLength)
        return {};
    token.consumed += int(start - text);
    return token;
}

bool OvPcode::atWordBoundary(const char *text)
{
    return *text == '\0' || isSeparator(*text) || atComment(text);
}
