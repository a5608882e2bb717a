/*
 * Checks the builder that writes the chosen names to a save file, either as RTF or as CR LF plain
 * text, for a statistics setting S and a blank-line setting L. Fixed cases pin the exact bytes of
 * small documents, the escaping of RTF control characters, and the helpers that pick the format
 * and the description count. A parameterised grid over S 0 to 5 and L 0 to 8 rebuilds the expected
 * structure line by line from the length and first-label tables below. The grid also checks the
 * rule that drops the final line break after a checked last entry.
 */
#include "SaveDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace {

// Every RTF document built by Doc starts with these bytes, because Doc always passes the title
// "Elves". The grid test checks this prefix before it compares the rest.
const std::string kHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}{\\f1\\froman Times New Roman;}}"
    "{\\info{\\author Oskavi }{\\title Elves}{\\subject Kivo 3.4}}";
const std::string kLine1 = "Elven names";
// One fill line of the plain-text layout is 71 copies of byte 0x85, the same length as the widest
// statistics line.
const std::string kFill71(71, '\x85');

// Builds fill runs of any length. Each label below is checked as the label followed by such a run,
// so a line's byte count follows from its labels.
std::string Fill(int n) { return std::string(static_cast<size_t>(n), '\x85'); }

// Passes S and L through and uses L as the description count unless one is given. descLines
// therefore differs from L only in the tests that ask for it.
std::string Doc(SaveFormat format, int s, int l, const std::vector<SavedEntry>& entries,
                int descLines = -1)
{
    return BuildSaveDocument(format, {s, l, descLines < 0 ? l : descLines}, kLine1, "Elves",
                             entries);
}

TEST(SaveDocument, StatisticsLinesHaveTheirLabelsAndLengths)
{
    // In the race line, 4+14, 7+7, 4+7 and 11+17 bytes add up to 71, the length kStatLengths
    // records for every first statistics line.
    const std::string race = "Race" + Fill(14) + " Gender" + Fill(7) + " Age" + Fill(7) +
                             " Occupation" + Fill(17);
    EXPECT_EQ(StatisticsLines(1), std::vector<std::string>{race});
    // S = 0 writes no statistics lines at all.
    EXPECT_TRUE(StatisticsLines(0).empty());

    const std::string lej2 =
        "Protection" + Fill(6) + " Attack Precision" + Fill(6) + " Pri Harm Rng" + Fill(6);
    const std::string wh2 = "BS" + Fill(3) + " S" + Fill(3) + " T" + Fill(3) + " W" + Fill(3) +
                            " I" + Fill(3) + " A" + Fill(3) + " Dex" + Fill(3) + " Ld" +
                            Fill(3) + " Int" + Fill(3) + " Cl" + Fill(3) + " WP" + Fill(3) +
                            " Fel" + Fill(3);
    ASSERT_EQ(StatisticsLines(3).size(), 3u);
    EXPECT_EQ(StatisticsLines(3)[2], lej2);
    // Ten plus six, seventeen plus six and thirteen plus six give the 58 bytes that kStatLengths
    // lists for S = 3.
    EXPECT_EQ(lej2.size(), 58u);
    ASSERT_EQ(StatisticsLines(5).size(), 3u);
    EXPECT_EQ(StatisticsLines(5)[2], wh2);
    // Six two-letter columns of 5 bytes make 30, and the Dex, Ld, Int, Cl, WP and Fel columns add
    // 7+6+7+6+6+7 = 39, giving 69.
    EXPECT_EQ(wh2.size(), 69u);
    EXPECT_EQ(StatisticsLines(2)[1],
              "Alignment" + Fill(5) + " Class" + Fill(19) + " Level" + Fill(9) + " HP" + Fill(6) +
                  " AC" + Fill(5));
    EXPECT_EQ(StatisticsLines(4)[2], "HP" + Fill(5) + " MP" + Fill(5) + " Armor Pts" + Fill(5) +
                                         " Damage Bonus" + Fill(5) + " Elan" + Fill(5) +
                                         " Fatigue" + Fill(5));
    // No selection counts as "not 0": the race line alone.
    EXPECT_EQ(StatisticsLines(-1), std::vector<std::string>{race});
}

TEST(SaveDocument, RtfListOfTwoCheckedEndsWithoutLineBreak)
{
    // With S = 0 and L = 0 the names form a four-column list, each name followed by a \line break.
    // When the last entry is checked its break is cut, so B runs straight into the closing brace.
    const std::string expected = kHeader + "\\pard\\f1\\fs48 " + kLine1 +
                                 "\\par\\line\\sect\\sbknone\\cols4\\f1\\fs20 " + "A" +
                                 "\\line " + "B" + "}";
    EXPECT_EQ(Doc(SaveFormat::Rtf, 0, 0, {{"A", true}, {"B", true}}), expected);
}

TEST(SaveDocument, RtfLastEntryUncheckedKeepsTheLineBreak)
{
    // B is unchecked and so is not written. The cut applies only when the last entry is checked,
    // so A keeps its \line before the brace.
    const std::string expected = kHeader + "\\pard\\f1\\fs48 " + kLine1 +
                                 "\\par\\line\\sect\\sbknone\\cols4\\f1\\fs20 " + "A" +
                                 "\\line " + "}";
    EXPECT_EQ(Doc(SaveFormat::Rtf, 0, 0, {{"A", true}, {"B", false}}), expected);
}

TEST(SaveDocument, RtfGenericBlockOfOneName)
{
    // Any S or L above 0 switches to blocks. \widowctrl comes before the heading, the name is set
    // at size 24, and the S statistics lines use the fixed font, each ending in \line. \par\keep
    // closes the block.
    const std::string expected = kHeader + "\\widowctrl" + "\\pard\\f1\\fs48 " + kLine1 +
                                 "\\par\\line " + "\\f1\\fs24 " + "A" +
                                 "\\sl300\\line\\f0\\fs20 " + StatisticsLines(1)[0] + "\\line " +
                                 "\\par\\keep " + "}";
    EXPECT_EQ(Doc(SaveFormat::Rtf, 1, 0, {{"A", true}}), expected);
}

TEST(SaveDocument, PlainTextWithTwoDescriptionLines)
{
    // A plain-text block for L = 2 is the name's line end, then two fill lines, then an empty line
    // that separates it from the next name.
    const std::string block = "\r\n" + kFill71 + "\r\n" + kFill71 + "\r\n" + "\r\n";
    const std::string expected = kLine1 + "\r\n\r\n" + "A" + block + "B" + block;
    EXPECT_EQ(Doc(SaveFormat::PlainText, 0, 2, {{"A", true}, {"B", true}}), expected);
}

TEST(SaveDocument, PlainTextListHasNamesOnly)
{
    // Without blocks only checked names appear, each ending in CR LF, so B is skipped.
    EXPECT_EQ(Doc(SaveFormat::PlainText, 0, 0, {{"A", true}, {"B", false}, {"C", true}}),
              kLine1 + "\r\n\r\nA\r\nC\r\n");
}

TEST(SaveDocument, DescriptionCountComesFromTheComboText)
{
    EXPECT_EQ(DescriptionLineCount("8"), 8);
    EXPECT_EQ(DescriptionLineCount("1"), 1);
    // Text that is not a number counts as one line, and so does empty text.
    EXPECT_EQ(DescriptionLineCount("None"), 1);
    EXPECT_EQ(DescriptionLineCount(""), 1);
    // The count only applies while L > 0.
    EXPECT_EQ(Doc(SaveFormat::PlainText, 0, 0, {{"A", true}}, 5), kLine1 + "\r\n\r\nA\r\n");
}

TEST(SaveDocument, FormatFollowsTheFilterIndexOnly)
{
    // Only index 1 gives RTF. Index 2 and any other index, 0 included, give plain text.
    EXPECT_EQ(FormatForFilter(1), SaveFormat::Rtf);
    EXPECT_EQ(FormatForFilter(2), SaveFormat::PlainText);
    EXPECT_EQ(FormatForFilter(0), SaveFormat::PlainText);
}

TEST(SaveDocument, NamesKeepTheirBytes)
{
    // Bytes above 0x7F must pass through both formats unchanged, with no RTF escape and no
    // conversion.
    const std::string name = "\xC9lan d'\xD8rn";
    EXPECT_NE(Doc(SaveFormat::Rtf, 0, 0, {{name, true}}).find(name + "}"), std::string::npos);
    EXPECT_EQ(Doc(SaveFormat::PlainText, 0, 0, {{name, true}}), kLine1 + "\r\n\r\n" + name + "\r\n");
}

// True when every unescaped "{" has its "}" and no group closes before it opens.
bool BracesBalance(const std::string& rtf)
{
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++depth;
        // A closing brace at depth 0 fails at once, rather than being balanced by a later opening
        // one.
        if (rtf[i] == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

TEST(SaveDocument, RtfEscapesReservedCharactersInEveryText)
{
    // Reserved characters are placed in the heading, the title and a name together, so each of the
    // three writers has to escape its own text.
    const std::string rtf = BuildSaveDocument(SaveFormat::Rtf, {0, 0, 0}, "Of {the} \\North",
                                              "Elves {North}", {{"Ka}r\\n{", true}});
    EXPECT_NE(rtf.find("{\\title Elves \\{North\\}}"), std::string::npos);
    EXPECT_NE(rtf.find("\\fs48 Of \\{the\\} \\\\North\\par"), std::string::npos);
    EXPECT_NE(rtf.find("\\fs20 Ka\\}r\\\\n\\{}"), std::string::npos);
    EXPECT_TRUE(BracesBalance(rtf));
    // Only backslash and the braces gain a backslash; byte 0x85 stays as it is.
    EXPECT_EQ(RtfEscape("a\\b{c}d\x85"), "a\\\\b\\{c\\}d\x85");

    // Plain text stays byte for byte.
    EXPECT_EQ(BuildSaveDocument(SaveFormat::PlainText, {0, 0, 0}, "{x}", "t", {{"\\y}", true}}),
              "{x}\r\n\r\n\\y}\r\n");
}

// Lengths of the blank lines of each system, from the table of statistics lines.
const std::vector<size_t> kStatLengths[6] = {
    {}, {71}, {71, 71, 71}, {71, 71, 58}, {71, 71, 71}, {71, 71, 69}};
// These are the first labels of each statistics line for each S. The empty row for S = 0 and the
// unused slots are never read, because ExpectBlankLines loops only over kStatLengths[s].
const char* kStatFirstLabels[6][3] = {
    {}, {"Race"}, {"Race", "Alignment", "STR"}, {"Race", "Order/1st abil", "Protection"},
    {"Race", "STR", "HP"}, {"Race", "Alignment", "BS"}};

std::vector<std::string> Split(const std::string& text, const std::string& sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at each occurrence of sep and always adds the piece after the last one. A text ending
    // in sep therefore yields a trailing empty piece, which PlainTextBlocks counts on.
    for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Checks the lines that follow a name: the statistics lines of S, then L fill lines.
void ExpectBlankLines(const std::vector<std::string>& lines, size_t from, int s, int l)
{
    const std::vector<size_t>& stats = kStatLengths[s];
    // Stops this check with a fatal failure when the document has too few lines, before any index
    // runs past the end.
    ASSERT_GE(lines.size(), from + stats.size() + static_cast<size_t>(l));
    for (size_t k = 0; k < stats.size(); ++k) {
        EXPECT_EQ(lines[from + k].size(), stats[k]);
        // rfind at position 0 can only match at the start, so this tests that the line begins with
        // the label.
        EXPECT_EQ(lines[from + k].rfind(kStatFirstLabels[s][k], 0), 0u) << lines[from + k];
    }
    for (int k = 0; k < l; ++k)
        EXPECT_EQ(lines[from + stats.size() + static_cast<size_t>(k)], kFill71);
}

// The parameters are (S, L); the instantiation below gives their ranges.
class SaveDocumentGrid : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SaveDocumentGrid, PlainTextBlocks)
{
    const auto [s, l] = GetParam();
    // Any nonzero S or L, negative values included, selects the block layout with its closing
    // empty line.
    const bool block = s != 0 || l != 0;
    const std::string doc =
        Doc(SaveFormat::PlainText, s, l, {{"Ana", true}, {"Bo", false}, {"Cy", true}});
    const std::vector<std::string> lines = Split(doc, "\r\n");
    // A written name takes one line for itself, the S statistics lines, L fill lines and, in block
    // layout, one empty line. For S = 3 and L = 2 that is 1 + 3 + 2 + 1 = 7, so the document
    // splits into 2 + 14 + 1 = 17 pieces.
    const size_t perName = 1 + kStatLengths[s].size() + static_cast<size_t>(l) + (block ? 1 : 0);
    // Heading, empty line, two blocks, and the empty rest after the final CR LF.
    ASSERT_EQ(lines.size(), 2 + 2 * perName + 1);
    EXPECT_EQ(lines[0], kLine1);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Ana");
    // Bo is unchecked, so Cy's block follows Ana's directly.
    EXPECT_EQ(lines[2 + perName], "Cy");
    for (size_t name : {size_t{2}, 2 + perName}) {
        ExpectBlankLines(lines, name + 1, s, l);
        if (block) {
            EXPECT_EQ(lines[name + perName - 1], "");
        }
    }
    EXPECT_EQ(lines.back(), "");
}

TEST_P(SaveDocumentGrid, RtfBlocksAndTheLastEntryRule)
{
    const auto [s, l] = GetParam();
    const bool block = s != 0 || l != 0;
    // Each setting is built twice. With Cy checked the last-entry rule may apply. With Cy
    // unchecked, Ana is the last entry written, but the rule does not apply to her.
    for (bool lastChecked : {true, false}) {
        SCOPED_TRACE(lastChecked);
        const std::string doc =
            Doc(SaveFormat::Rtf, s, l, {{"Ana", true}, {"Bo", false}, {"Cy", lastChecked}});
        ASSERT_EQ(doc.rfind(kHeader, 0), 0u);
        // The heading depends on the layout. Blocks put \widowctrl in front and end the heading
        // with \par\line. Lists instead open a four-column section in the smaller font.
        const std::string intro = std::string(block ? "\\widowctrl" : "") + "\\pard\\f1\\fs48 " +
                                  kLine1 +
                                  (block ? "\\par\\line " : "\\par\\line\\sect\\sbknone\\cols4\\f1\\fs20 ");
        ASSERT_EQ(doc.compare(kHeader.size(), intro.size(), intro), 0);
        const std::string body = doc.substr(kHeader.size() + intro.size());
        ASSERT_EQ(body.back(), '}');
        EXPECT_TRUE(BracesBalance(doc));

        const std::string namePrefix = block ? "\\f1\\fs24 " : "";
        const std::string nameEnd = block ? "\\sl300\\line\\f0\\fs20 " : "\\line ";
        std::string expected;
        for (const char* name : {"Ana", "Cy"}) {
            if (std::string(name) == "Cy" && !lastChecked)
                continue;
            expected += namePrefix + name + nameEnd;
            for (size_t k = 0; k < kStatLengths[s].size(); ++k)
                expected += StatisticsLines(s)[k] + "\\line ";
            for (int k = 0; k < l; ++k)
                expected += kFill71 + "\\line ";
            // Blocks always close with \par\keep. In list layout only a checked final Cy loses its
            // trailing \line and space, the 6 bytes cut here.
            if (s > 0 || l > 0)
                expected += "\\par\\keep ";
            else if (std::string(name) == "Cy")
                expected.resize(expected.size() - 6);
        }
        EXPECT_EQ(body, expected + "}");
    }
}

// Runs both grid tests for all 6 × 9 = 54 pairs, with S in 0..5 and L in 0..8.
INSTANTIATE_TEST_SUITE_P(AllSettings, SaveDocumentGrid,
                         testing::Combine(testing::Range(0, 6), testing::Range(0, 9)));

TEST(SaveDocument, NoSelectionInTheCombosCountsAsWritten)
{
    // S = -1: a block with the race line; neither S nor L is above 0, so the last-entry rule
    // cuts the last six bytes of the block's name line.
    const std::string doc = BuildSaveDocument(SaveFormat::Rtf, {-1, 0, 0}, kLine1, "Elves",
                                              {{"A", true}});
    EXPECT_EQ(doc, kHeader + "\\widowctrl\\pard\\f1\\fs48 " + kLine1 + "\\par\\line " +
                       "\\f1\\fs24 A\\sl300\\line\\f0\\fs20 " + StatisticsLines(1)[0] + "}");
    // L = -1: a block with no blank lines, closed by an empty line in plain text.
    EXPECT_EQ(BuildSaveDocument(SaveFormat::PlainText, {0, -1, 3}, kLine1, "Elves", {{"A", true}}),
              kLine1 + "\r\n\r\nA\r\n\r\n");
}

}  // namespace
}  // namespace kivo
