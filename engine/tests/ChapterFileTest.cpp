// Chapter files: tags, comments, the name list, failures, scrambling, gauge.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Three valid names, for tests that need any chapter that loads.
const std::vector<std::string> Few = {"Anna", "Maria", "Bert"};

// An empty message means the text must load. Any other message must equal ErrorText exactly, and
// Loaded must then be false.
struct FailureCase {
    const char* what;
    std::string text;
    std::string message;
};

// The four header tags every chapter here needs, each closed by its semicolon end mark.
const std::string Tags = "TITLE \"T\";\r\nLINE1 \"L1\";\r\nLINE2 \"L2\";\r\nDATE \"D\";\r\n";
// An empty GENOPT and a two-name list that complete a chapter after Tags.
const std::string Rest = "GENOPT \"\";\r\nNAMES \"Anna\" \"Bert\";\r\n";

// Builds an SPCCON tag with the given number of <B> groups to probe the limit of ten special
// consonants. Specials(2) gives SPCCON "<B><B>";.
std::string Specials(int groups)
{
    std::string value;
    for (int i = 0; i < groups; ++i)
        value += "<B>";
    return "SPCCON \"" + value + "\";\r\n";
}

} // namespace

TEST(ChapterFile, EveryFailureMessage)
{
    // A leading BB, then sixteen AB pairs. This gives one word of alternating consonant and vowel
    // runs, more than the loader admits.
    std::string Long = "BB";
    for (int i = 0; i < 16; ++i)
        Long += "AB";
    // No shape digit stands for an element of 208 letters or more.
    const std::string longVowels = "B" + std::string(208, 'A');
    // Seventy copies of STR. Under SPCCON <STR> each copy becomes the first special consonant and
    // shows as 0 in the message. The name thus reads A plus seventy zeros, while its single
    // consonant element spans 210 written-out letters.
    std::string specials;
    for (int i = 0; i < 70; ++i)
        specials += "STR";
    // Each case breaks one rule and expects that check's message. Names are numbered from 1 and
    // shown upper-cased. A NUL before DATE hides the tag. A list without its end mark reads an
    // empty third name. Where NAMES appears only in a comment, it is not found.
    const FailureCase cases[] = {
        {"no TITLE", "LINE1 \"a\";LINE2 \"b\";DATE \"c\";" + Rest, "Invalid or missing TITLE tag"},
        {"TITLE without end mark", "TITLE \"T\" LINE1 \"a\" LINE2 \"b\"", "Invalid or missing TITLE tag"},
        {"no LINE1", "TITLE \"T\";\r\nLINE2 \"b\";DATE \"c\";" + Rest, "Invalid or missing LINE1 tag"},
        {"no LINE2", "TITLE \"T\";\r\nLINE1 \"b\";DATE \"c\";" + Rest, "Invalid or missing LINE2 tag"},
        {"no DATE", "TITLE \"T\";\r\nLINE1 \"b\";LINE2 \"c\";" + Rest, "Invalid or missing DATE tag"},
        {"DATE behind a NUL", "TITLE \"T\";\r\nLINE1 \"b\";LINE2 \"c\";" + std::string(1, '\0') + "DATE \"d\";" + Rest,
         "Invalid or missing DATE tag"},
        {"no NAMES", Tags + "GENOPT \"\";\r\n", "Missing NAMES tag"},
        {"NAMES only in a comment", Tags + "GENOPT \"\";\r\n// NAMES \"Anna\";\r\n", "Missing NAMES tag"},
        {"eleven specials", Tags + Specials(11) + Rest, "Too many special consonants"},
        {"ten specials are fine", Tags + Specials(10) + Rest, ""},
        {"special with a vowel", Tags + "SPCCON \"<S\xC4>\";\r\n" + Rest, "Invalid character in special consonant #1"},
        {"empty groups are not counted", Tags + "SPCCON \"<><B><SA>\";\r\n" + Rest,
         "Invalid character in special consonant #2"},
        {"TEMPLATES without end mark", Tags + "TEMPLATES \"3\" " + "GENOPT \"x\" NAMES \"Anna\" \"Bert\"",
         "Invalid TEMPLATES tag"},
        {"TEMPLATES whose quotes run out", Tags + "GENOPT \"\";\r\nNAMES \"Anna\";\r\nTEMPLATES x\";",
         "Invalid TEMPLATES tag"},
        {"no GENOPT", Tags + "NAMES \"Anna\" \"Bert\";\r\n", "Invalid or missing GENOPT tag"},
        {"bad character", MakeChapter({"Anna", "Bj\xF6rn", "R2D2", "Li!"}), "Invalid character in name #4 (LI!)"},
        {"accented name is upper-cased", MakeChapter({"Bj\xF6rn!"}), "Invalid character in name #1 (BJ\xD6RN!)"},
        {"one element", MakeChapter({"A", "Anna"}), "Too few elements in name #1 (A)"},
        {"one-element word", MakeChapter({"Bob-a"}), "Too few elements in name #1 (BOB-A)"},
        {"leading space", MakeChapter({" Anna"}), "Too few elements in name #1 ( ANNA)"},
        {"empty third name", MakeChapter({"Anna", "Bert", ""}), "Too few elements in name #3 ()"},
        {"list without end mark", Tags + "GENOPT \"\";\r\nNAMES \"Anna\" \"Bert\" and more\r\n",
         "Too few elements in name #3 ()"},
        {"word of 32 elements", MakeChapter({"Anna", Long}), "Too many elements in name #2 (" + Long + ")"},
        {"element of 208 letters", MakeChapter({"Anna", longVowels}), "Too long element in name #2 (" + longVowels + ")"},
        {"special written out to 210 letters", Tags + "SPCCON \"<STR>\";\r\nGENOPT \"\";\r\nNAMES \"Anna\" \"A" + specials + "\";\r\n",
         "Too long element in name #2 (A" + std::string(70, '0') + ")"},
    };
    // One scratch folder holds the files of every case.
    TScratchDir dir;
    for (const FailureCase& c : cases) {
        auto chapter = LoadText(dir, c.text);
        EXPECT_EQ(chapter->ErrorText, c.message) << c.what;
        // Loaded must be true exactly when no message is expected.
        EXPECT_EQ(chapter->Loaded, c.message.empty()) << c.what;
    }
}

TEST(ChapterFile, MissingFile)
{
    TScratchDir dir;
    auto chapter = NewChapter();
    // A missing path and a folder give the same message, so callers cannot tell them apart by
    // ErrorText.
    chapter->LoadChapter((dir.Path() / "none.kvo").string().c_str());
    EXPECT_EQ(chapter->ErrorText, "Couldn't open file");
    chapter->LoadChapter(dir.Path().string().c_str()); // a folder is no chapter either
    EXPECT_EQ(chapter->ErrorText, "Couldn't open file");
}

TEST(ChapterFile, TooManyDistinctElements)
{
    // Vowel runs of one to three letters over ten vowels: more than 99 distinct.
    const std::string vowels = "AEIOU\xC4\xD6\xDC\xC1\xC9";
    // Ten vowels give 10*10 = 100 names, each with its own two-letter vowel run: one past the
    // limit of 99. The first 99 names load.
    std::vector<std::string> names;
    for (char a : vowels)
        for (char b : vowels)
            names.push_back(std::string("B") + a + b + "N");
    TScratchDir dir;
    EXPECT_EQ(LoadText(dir, MakeChapter(names))->ErrorText, "Too many different elements");
    names.resize(99);
    EXPECT_TRUE(LoadText(dir, MakeChapter(names))->Loaded);

    // Runs of three consonants: the 1024th distinct consonant element fails.
    const std::string c = "BCDFGJKLMNPRSTVWXZQH";
    names.clear();
    // The three letters are the base-20 digits of i, so every name has a distinct run of three
    // consonants. For example, i = 421 gives CCCA, and i = 1023, the 1024th, gives FPDA.
    for (int i = 0; i < 1024; ++i)
        names.push_back(std::string(1, c[i % 20]) + c[(i / 20) % 20] + c[i / 400] + "A");
    EXPECT_EQ(LoadText(dir, MakeChapter(names))->ErrorText, "Too many different elements");
    names.resize(1023);
    auto most = LoadText(dir, MakeChapter(names));
    ASSERT_TRUE(most->Loaded) << most->ErrorText;
    // Each name adds exactly one consonant element, so the count equals the number of names.
    EXPECT_EQ(most->ConsonantCount, 1023);
}

TEST(ChapterFile, HeaderTags)
{
    struct Case {
        const char* what;
        std::string text;
        std::string title, line1, line2, author, topic;
    };
    const std::string body = "DATE \"d\";\r\nGENOPT \"\";\r\nNAMES \"Anna\";\r\n";
    // Without AUTHOR the text tags shift: Line1 takes the title, and Line2 and Author take LINE1
    // and LINE2. TOPIC keeps at most 16 digits and reads 0 when missing, empty or not a number.
    // TITLE is cut to 64 characters. A header tag inside a comment is still found first, and
    // SUBTITLE is taken for TITLE.
    const Case cases[] = {
        {"all tags", "TITLE \"T\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";TOPIC \"12\";" + body, "T", "a", "b", "c", "12"},
        {"no AUTHOR shifts the lines", "TITLE \"T\";LINE1 \"a\";LINE2 \"b\";" + body, "T", "T", "a", "b", "0"},
        {"TOPIC 0", "TITLE \"T\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";TOPIC \"0\";" + body, "T", "a", "b", "c", "0"},
        {"TOPIC abc", "TITLE \"T\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";TOPIC \"abc\";" + body, "T", "a", "b", "c", "0"},
        {"TOPIC empty", "TITLE \"T\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";TOPIC \"\";" + body, "T", "a", "b", "c", "0"},
        {"TOPIC of 20 digits", "TITLE \"T\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";TOPIC \"12345678901234567890\";" + body,
         "T", "a", "b", "c", "1234567890123456"},
        {"TITLE cut to 64", "TITLE \"" + std::string(70, 'x') + "\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";" + body,
         std::string(64, 'x'), "a", "b", "c", "0"},
        {"value over lines", "TITLE \"one\r\ntwo\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";" + body, "one\r\ntwo", "a",
         "b", "c", "0"},
        {"header tags are read before comments go", "// TITLE \"From comment\";\r\nTITLE \"T\";LINE1 \"a\";"
                                                    "LINE2 \"b\";AUTHOR \"c\";" + body,
         "From comment", "a", "b", "c", "0"},
        {"a tag word inside another word", "SUBTITLE \"S\";LINE1 \"a\";LINE2 \"b\";AUTHOR \"c\";" + body, "S", "a", "b",
         "c", "0"},
    };
    TScratchDir dir;
    for (const Case& c : cases) {
        auto chapter = LoadText(dir, c.text);
        EXPECT_TRUE(chapter->Loaded) << c.what << ": " << chapter->ErrorText;
        EXPECT_EQ(chapter->Title, c.title) << c.what;
        EXPECT_EQ(chapter->Line1, c.line1) << c.what;
        EXPECT_EQ(chapter->Line2, c.line2) << c.what;
        EXPECT_EQ(chapter->Author, c.author) << c.what;
        EXPECT_EQ(chapter->Topic, c.topic) << c.what;
    }
}

TEST(ChapterFile, TitleHoldingNamesStartsTheList)
{
    TScratchDir dir;
    const std::string text = "TITLE \"NAMES OF THE NORTH\";\r\nLINE1 \"a\";LINE2 \"b\";DATE \"d\";GENOPT \"\";\r\n"
                             "NAMES \"Anna\";\r\n";
    auto chapter = LoadText(dir, text);
    // The NAMES inside the title is found first. The list then starts at the quote that closes the
    // title, and its first item runs to the quote that opens LINE1's value.
    EXPECT_EQ(chapter->ErrorText, "Invalid character in name #1 (;\r\nLINE1 )");
}

TEST(ChapterFile, CommentsAndLineEnds)
{
    TScratchDir dir;
    // A comment holding NAMES is blanked before the search: the real list counts.
    auto chapter = LoadText(dir, MakeChapter({"Anna", "Bert"}, "", "// NAMES \"Xx\";\r\n"));
    ASSERT_TRUE(chapter->Loaded) << chapter->ErrorText;
    EXPECT_EQ(chapter->NameCount, 2);
    // The NAMES items come from the file text, where comments stay.
    chapter = LoadText(dir, MakeChapter({"Anna//x", "Bert"}));
    EXPECT_EQ(chapter->ErrorText, "Invalid character in name #1 (ANNA//X)");
    // With LF line ends a comment blanks the rest of the header.
    chapter = LoadText(dir, "TITLE \"T\";\nLINE1 \"a\";\nLINE2 \"b\";\nDATE \"d\";\n// note\nGENOPT \"\";\n"
                            "NAMES \"Anna\";\n");
    // The NAMES check comes before the GENOPT check, so the blanked header reports NAMES even
    // though GENOPT is gone too.
    EXPECT_EQ(chapter->ErrorText, "Missing NAMES tag");
}

TEST(ChapterFile, SpecialConsonantGroups)
{
    struct Case {
        std::string value;
        std::vector<std::string> groups;
        bool soft;
    };
    // Groups are the text between angle brackets, and empty ones are dropped. An unclosed last
    // group still counts when it holds letters, while a lone < adds none. SOFT is matched in any
    // case. Groups keep their case, so <Th> does not join the T and H of THOR.
    const Case cases[] = {
        {"<SCH><><TS> soft", {"SCH", "TS"}, true},
        {"<SCH", {"SCH"}, false},
        {"<TS> <", {"TS"}, false},
        {"SoFt", {}, true},
        {"<sh><Th>", {"sh", "Th"}, false},
    };
    TScratchDir dir;
    for (const Case& c : cases) {
        // THOR shows SOFT: its T and H become one soft consonant t.
        auto chapter = LoadText(dir, MakeChapter({"Thor"}, "", "SPCCON \"" + c.value + "\";\r\n"));
        ASSERT_TRUE(chapter->Loaded) << c.value << ": " << chapter->ErrorText;
        ASSERT_EQ(chapter->SpecialCount, static_cast<int>(c.groups.size())) << c.value;
        for (std::size_t j = 0; j < c.groups.size(); ++j)
            EXPECT_EQ(chapter->SpecialConsonants[j], c.groups[j]);
        EXPECT_EQ(chapter->ConsonantElements[0], c.soft ? "t" : "TH") << c.value;
    }
}

TEST(ChapterFile, Templates)
{
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::pair<std::string, int>> templates;
    };
    // An item is a template with an optional weight after the colon. A zero, negative or missing
    // weight gives 1; blanks and a plus sign are skipped; reading stops at the first non-digit, so
    // " 7x" gives 7. Empty items and text between items are ignored. With no usable template,
    // including a lone star, the chapter gets template 3 with weight 2.
    const Case cases[] = {
        {"weights, empty item", "TEMPLATES \"2 4:3\" \"#:0\" \"\" \"3|5\";\r\n", {{"2 4", 3}, {"#", 1}, {"3|5", 1}}},
        {"only an empty item", "TEMPLATES \"\";\r\n", {{"3", 2}}},
        {"no TEMPLATES", "", {{"3", 2}}},
        {"negative and blank weights", "TEMPLATES \"3:-5\" \"3 3: 7x\" \"3:+2\";\r\n", {{"3", 1}, {"3 3", 7}, {"3", 2}}},
        {"items between text", "TEMPLATES x \"3:2\" y \"* 3\";\r\n", {{"3", 2}, {"* 3", 1}}},
        {"a lone star asks for learning", "TEMPLATES \"*:4\";\r\n", {{"3", 2}}},
    };
    TScratchDir dir;
    for (const Case& c : cases) {
        auto chapter = LoadText(dir, MakeChapter({"Anna", "Emma"}, "", c.list));
        ASSERT_TRUE(chapter->Loaded) << c.what << ": " << chapter->ErrorText;
        ASSERT_EQ(chapter->TemplateCount, static_cast<int>(c.templates.size())) << c.what;
        for (std::size_t t = 0; t < c.templates.size(); ++t) {
            EXPECT_EQ(chapter->Templates[t], c.templates[t].first) << c.what;
            EXPECT_EQ(chapter->TemplateWeights[t], c.templates[t].second) << c.what;
        }
    }
}

TEST(ChapterFile, GenerationOptions)
{
    struct Case {
        std::string value;
        int y, u, punct, fit, val;
        bool structGen, statGen, shuffle, prefix, suffix;
    };
    // Option words match in any case, and for a repeated option the last one wins (PUNCT:5,
    // Y:SEMI). CON sets 1 and SEMI sets 2. FIT or VAL without digits gives 0, and FIT:7 is kept. A
    // STATGEN after 128 leading spaces is not seen.
    const Case cases[] = {
        {"y:semi statgen fit:2", 2, 0, 0, 2, 0, false, true, false, false, false},
        {"PUNCT:3 PUNCT:5", 0, 0, 5, 0, 0, false, false, false, false, false},
        {"Y:CON Y:SEMI", 2, 0, 0, 0, 0, false, false, false, false, false},
        {"Y:CON U:SEMI STRUCTGEN SHUFFLE PREFIX SUFFIX VAL:3", 1, 2, 0, 0, 3, true, false, true, true, true},
        {"FIT:x VAL:", 0, 0, 0, 0, 0, false, false, false, false, false},
        {"fit:7", 0, 0, 0, 7, 0, false, false, false, false, false},
        {std::string(128, ' ') + "STATGEN", 0, 0, 0, 0, 0, false, false, false, false, false},
    };
    TScratchDir dir;
    for (const Case& c : cases) {
        auto chapter = LoadText(dir, MakeChapter({"Anna"}, c.value));
        ASSERT_TRUE(chapter->Loaded) << c.value << ": " << chapter->ErrorText;
        EXPECT_EQ(chapter->YMode, c.y) << c.value;
        EXPECT_EQ(chapter->UMode, c.u) << c.value;
        EXPECT_EQ(chapter->PunctFlags, c.punct) << c.value;
        EXPECT_EQ(chapter->FitLevel, c.fit) << c.value;
        EXPECT_EQ(chapter->ValLevel, c.val) << c.value;
        EXPECT_EQ(chapter->StructGen, c.structGen) << c.value;
        EXPECT_EQ(chapter->StatGen, c.statGen) << c.value;
        EXPECT_EQ(chapter->Shuffle, c.shuffle) << c.value;
        EXPECT_EQ(chapter->Prefix, c.prefix) << c.value;
        EXPECT_EQ(chapter->Suffix, c.suffix) << c.value;
    }
}

TEST(ChapterFile, InitialLetters)
{
    TScratchDir dir;
    auto chapter = LoadText(dir, MakeChapter({"Anna", "Bert", "anja", "Carl"}));
    ASSERT_TRUE(chapter->Loaded) << chapter->ErrorText;
    // Initial letters are upper-cased and each is kept once, so anja adds no second A. NameCount
    // still counts all four names.
    EXPECT_EQ(chapter->InitialLetters, "ABC");
    EXPECT_EQ(chapter->NameCount, 4);
}

TEST(ChapterFile, PlainAndScrambledLoadTheSameChapter)
{
    TScratchDir dir;
    const std::string text = MakeChapter(Few, "statgen");
    auto plain = LoadText(dir, text, "plain.kvo");
    auto scrambled = LoadText(dir, Scramble(text), "scrambled.kvo");
    ASSERT_TRUE(plain->Loaded) << plain->ErrorText;
    ASSERT_TRUE(scrambled->Loaded) << scrambled->ErrorText;
    EXPECT_FALSE(plain->Scrambled);
    EXPECT_TRUE(scrambled->Scrambled);
    // The models differ only in this flag, so clearing it lets the full comparison run.
    scrambled->Scrambled = false;
    ExpectSameModel(*plain, *scrambled);

    // Checksums: a plain file sums its scrambled form, a scrambled one its plain form.
    auto sum = [](const std::string& s) {
        unsigned total = 0;
        for (unsigned char c : s)
            total += c;
        return static_cast<std::uint8_t>(total);
    };
    // Byte 1 of a compiled chapter holds the checksum: the byte sum kept to its low eight bits.
    // Bytes 200 and 100, for example, give 300, stored as 44.
    EXPECT_EQ(static_cast<std::uint8_t>(ReadFile((dir.Path() / "plain.qch").string())[1]), sum(Scramble(text)));
    EXPECT_EQ(static_cast<std::uint8_t>(ReadFile((dir.Path() / "scrambled.qch").string())[1]), sum(text));
}

TEST(ChapterFile, GaugeOfACompile)
{
    TScratchDir dir;
    TTestOwner owner;
    auto chapter = LoadText(dir, MakeChapter(Few), "c.kvo", &owner);
    ASSERT_TRUE(chapter->Loaded);
    EXPECT_EQ(owner.Position, 16);
    // Fifteen raises of one that end at 16 mean the compile began with the gauge at 1.
    EXPECT_EQ(owner.Trace.size(), 15u); // raised by one, fifteen times
}

TEST(ChapterFile, FailedLoadLeavesTheObjectReusable)
{
    TScratchDir dir;
    auto chapter = LoadText(dir, MakeChapter(Few));
    ASSERT_TRUE(chapter->Loaded);
    // The good model's pair count, used to show that the failed header leaves that model in place.
    const int pairs = chapter->StartPairCount;
    // Header failures stop before the previous model goes.
    chapter->LoadChapter(dir.Write("bad.kvo", "LINE1 \"x\";").c_str());
    EXPECT_FALSE(chapter->Loaded);
    EXPECT_EQ(chapter->StartPairCount, pairs);
    EXPECT_EQ(static_cast<int>(chapter->StartPairs.size()), pairs);
    // After "Missing NAMES tag" the next load succeeds.
    chapter->LoadChapter(dir.Write("nonames.kvo", Tags + "GENOPT \"\";").c_str());
    EXPECT_EQ(chapter->ErrorText, "Missing NAMES tag");
    // A successful load resets the generation state. The history is empty, a new part is pending
    // and the random generator is not seeded.
    chapter->LoadChapter(dir.Write("again.kvo", MakeChapter({"Emma"})).c_str());
    EXPECT_TRUE(chapter->Loaded);
    EXPECT_EQ(chapter->ErrorText, "");
    EXPECT_EQ(chapter->HistoryCount, 0);
    EXPECT_TRUE(chapter->NewPart);
    EXPECT_FALSE(chapter->RandomSeeded);
}

TEST(ChapterFile, Fixtures)
{
    // Copies: a load writes the compiled chapter beside the file.
    TScratchDir dir;
    // The fixtures are copied into the scratch folder, so their own folder receives no compiled
    // chapter.
    auto plain = LoadText(dir, ReadFile(FixturePath("plain.kvo")), "plain.kvo");
    auto scrambled = LoadText(dir, ReadFile(FixturePath("scrambled.kvo")), "scrambled.kvo");
    ASSERT_TRUE(plain->Loaded) << plain->ErrorText;
    ASSERT_TRUE(scrambled->Loaded) << scrambled->ErrorText;
    EXPECT_TRUE(scrambled->Scrambled);
    EXPECT_EQ(plain->Title, "Fixture");
    EXPECT_EQ(plain->Topic, "7");
    // Three templates and two special consonant groups come from the fixture's tags.
    EXPECT_EQ(plain->TemplateCount, 3);
    EXPECT_EQ(plain->SpecialCount, 2);
    EXPECT_EQ(plain->InitialLetters, "AMSTQYK");
    scrambled->Scrambled = false;
    ExpectSameModel(*plain, *scrambled);
}
