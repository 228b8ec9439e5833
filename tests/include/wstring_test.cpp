/*
 * Checks WString as other code sees it. It is three char16_t pointers over NUL-terminated text,
 * read here by raw copy. It also checks value semantics on copy, move and append, appending from
 * its own storage, and embedded NULs. Conversion to and from QString must keep every UTF-16 code
 * unit.
 */
#include "sorvik/wstring.h"
#include "sorvik/wstringqt.h"

#include <gtest/gtest.h>

#include <cstring>

using cv::krn::WString;

namespace {

// The three pointers as a separately compiled party sees them.
struct RawString
{
    char16_t *first;
    char16_t *last;
    char16_t *end;
};

// Copies the object's first three pointer-sized fields into RawString, in declaration order, with
// no use of WString's own accessors.
RawString rawOf(const WString &s)
{
    RawString raw;
    std::memcpy(&raw, &s, sizeof raw);
    return raw;
}

TEST(WString, IsThreePointersOverTerminatedText)
{
    WString s(u"Parselet");
    const RawString raw = rawOf(s);
    // "Parselet" has 8 units, so last is first+8 and points at the terminator. end is the capacity
    // limit, at or past last.
    EXPECT_EQ(raw.last - raw.first, 8);
    EXPECT_GE(raw.end, raw.last);
    EXPECT_EQ(*raw.last, u'\0');
    EXPECT_EQ(std::u16string_view(raw.first, 8), u"Parselet");

    // The default-constructed object holds null pointers, yet c_str still yields an empty
    // terminated string.
    const RawString empty = rawOf(WString());
    EXPECT_EQ(empty.first, nullptr);
    EXPECT_EQ(empty.last, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(WString().c_str()), "");
}

TEST(WString, CopiesMovesAndAppendsWithoutSharingStorage)
{
    WString a(u"abc");
    // The copy has its own buffer, so appending to b leaves a as it was.
    WString b = a;
    b += u"def";
    EXPECT_EQ(a, u"abc");
    EXPECT_EQ(b, u"abcdef");

    WString c = std::move(b);
    EXPECT_EQ(c, u"abcdef");
    // The moved-from string is left empty.
    EXPECT_TRUE(b.empty());

    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(*c.c_str(), u'\0');
    c = u"again";
    EXPECT_EQ(c.size(), 5u);
}

TEST(WString, AppendsAndAssignsFromItsOwnStorage)
{
    WString s(u"ab");
    // Each pass doubles the text: 2 units after 6 doublings become 2×2^6 = 128. The letters
    // alternate, so index 127 is odd and holds 'b'.
    for (int i = 0; i < 6; ++i)
        s.append(s.view()); // forces growth while the source lives in the old storage
    EXPECT_EQ(s.size(), 128u);
    EXPECT_EQ(s.view().substr(0, 4), u"abab");
    EXPECT_EQ(s[127], u'b');

    // substr(1,3) of "abab..." is "bab". It is a view into the same storage that assign replaces.
    s.assign(s.view().substr(1, 3));
    EXPECT_EQ(s, u"bab");
}

TEST(WString, EmbeddedNulsCountAsCharacters)
{
    // The length form keeps the NUL, so the size is 3 and not 1.
    const WString s(u"a\0b", 3);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.toU16String(), std::u16string(u"a\0b", 3));
}

TEST(WString, RoundTripsThroughQStringIncludingSurrogatePairs)
{
    // The chart emoji lies outside the BMP and takes a surrogate pair, so QString's size equals
    // the u16string's size.
    const std::u16string text = u"Messdaten \U0001F4C8 Grüße";
    const QString q = cv::krn::ToQString(WString(text));
    EXPECT_EQ(q.size(), qsizetype(text.size()));
    EXPECT_EQ(q, QString::fromUtf8("Messdaten \xF0\x9F\x93\x88 Grüße"));
    EXPECT_EQ(cv::krn::FromQString(q).toU16String(), text);
    EXPECT_TRUE(cv::krn::FromQString(QString()).empty());
}

// A file name may begin with a byte-order mark or its swapped form; a
// decoder would drop the one and byte-swap the text after the other.
TEST(WString, ReachesQStringCharacterForCharacter)
{
    // U+FEFF and U+FFFE must come through as ordinary characters through both the WString and the
    // string_view overloads.
    for (const std::u16string &text : {std::u16string(u"\uFEFF/data"), std::u16string(u"\uFFFEab")}) {
        EXPECT_EQ(cv::krn::ToQString(WString(text)).toStdU16String(), text);
        EXPECT_EQ(cv::krn::ToQString(std::u16string_view(text)).toStdU16String(), text);
    }
}

} // namespace
