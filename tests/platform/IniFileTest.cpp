/*
 * Exercises the INI reader and writer on real files in a temporary folder, mostly by comparing the
 * exact bytes left on disk. A test puts the starting bytes in place, constructs a TIniFile on that
 * path, reads or changes values through it, and calls UpdateFile before it looks at the file
 * again. Layout, comments, line ends and encoding count as much as the values, because users may
 * edit these files by hand. TMyIniFile appears in one test, as a reader with its own limit on
 * value length.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FileBytes.h"
#include "support/TempDir.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/MyIniFile.h"
#include "platform/TextUtil.h"
#include "platform/Utf16.h"

namespace stilbrook {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using Strings = std::vector<std::string>;

class IniFileTest : public ::testing::Test {
protected:
    // Must stay declared before path_, whose initializer calls it; members are initialized in
    // declaration order.
    test::TempDir dir_;
    std::string path_ = dir_.File("session.ini");
};

// The writes alternate between two sections on purpose: Port and Database must still land under
// SourceDB, and Ssl under TargetDB. True is stored as 1, and a new file gets plain LF line ends.
TEST_F(IniFileTest, FreshSaveListsSectionsAndKeysInWriteOrder) {
    {
        TIniFile ini(path_);
        ini.WriteString("SourceDB", "Server", "sql01");
        ini.WriteString("TargetDB", "Host", "mongo01");
        ini.WriteInteger("SourceDB", "Port", 1433);
        ini.WriteBool("TargetDB", "Ssl", true);
        ini.WriteString("SourceDB", "Database", "Sales");
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadBytes(path_),
              "[SourceDB]\nServer=sql01\nPort=1433\nDatabase=Sales\n"
              "[TargetDB]\nHost=mongo01\nSsl=1\n");
}

// The names are passed in a different case from the file's, so the line must be found ignoring
// case and keep its own spelling, Database. The blanks around Server's value, the indented comment
// and the quoted password must come through untouched.
TEST_F(IniFileTest, UpdateInPlaceKeepsEveryOtherLineByteForByte) {
    const std::string before =
        "; Stilbrook session\n"
        "\n"
        "[SourceDB]\n"
        "Server = sql01   \n"
        "  ; the database below is a copy\n"
        "Database=Sales\n"
        "\n"
        "[TargetDB]\n"
        "Host=mongo01\n"
        "Password=\"x=y\"\n";
    WriteBytes(path_, before);
    TIniFile ini(path_);
    ini.WriteString("sourcedb", "DATABASE", "Sales2");
    ini.UpdateFile();
    // The expected text is derived from the starting text with one line swapped, so a stray change
    // anywhere else in the file fails the comparison.
    EXPECT_EQ(ReadBytes(path_), ReplaceAll(before, "Database=Sales\n", "Database=Sales2\n"));
}

// The new User line goes directly below Server=a, not below the blank line and comment that
// follow. Those introduce TargetDB and have to stay next to its header.
TEST_F(IniFileTest, NewKeyGoesAfterTheSectionsLastKeyAndNewSectionAtTheEnd) {
    WriteBytes(path_,
               "[SourceDB]\nServer=a\n\n; about the target\n[TargetDB]\nHost=b\n");
    TIniFile ini(path_);
    ini.WriteString("SourceDB", "User", "sa");
    ini.WriteString("Options", "Batch", "500");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path_),
              "[SourceDB]\nServer=a\nUser=sa\n\n; about the target\n[TargetDB]\nHost=b\n"
              "[Options]\nBatch=500\n");
}

TEST_F(IniFileTest, SectionsAndKeysMatchIgnoringCase) {
    WriteBytes(path_, "[SourceDB]\nServer=sql01\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("SOURCEDB", "server", "none"), "sql01");
    EXPECT_TRUE(ini.SectionExists("sourcedb"));
    EXPECT_TRUE(ini.ValueExists("SourceDb", "SERVER"));
    // A prefix of an existing key is not a match: Serve must not find Server.
    EXPECT_FALSE(ini.ValueExists("SourceDb", "Serve"));
    EXPECT_EQ(ini.ReadString("TargetDB", "Server", "none"), "none");
}

// Blanks and tabs around both key and value are dropped, but quotes are part of the value. A key
// with nothing after the equals sign exists and reads as empty text, so the default is not used
// for it.
TEST_F(IniFileTest, KeysAndValuesAreTrimmedAndQuotesKept) {
    WriteBytes(path_, "[S]\n  Name  =   \"quoted value\"  \nEmpty=\n Tabbed\t=\tv\t\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "\"quoted value\"");
    EXPECT_EQ(ini.ReadString("S", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadString("S", "Tabbed", ""), "v");
    EXPECT_EQ(ini.ReadSection("S"), (Strings{"Name", "Empty", "Tabbed"}));
}

// Key and key are the same name, so the list shows it once, in the first spelling. Reads and
// writes both go to the first line, and the second survives the update unchanged.
TEST_F(IniFileTest, FirstOfDuplicateKeysIsReadAndUpdated) {
    WriteBytes(path_, "[S]\nKey=first\nkey=second\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "KEY", ""), "first");
    EXPECT_EQ(ini.ReadSection("S"), Strings{"Key"});
    ini.WriteString("S", "key", "changed");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path_), "[S]\nKey=changed\nkey=second\n");
}

// Blanks around a number are ignored, while trailing text such as 4x makes the whole value invalid
// and yields the default, 7. For booleans a nonzero number counts as true, so -3 reads as true
// even with a default of false.
TEST_F(IniFileTest, IntegersAndBooleans) {
    WriteBytes(path_, "[S]\nCount= 42 \nBad=4x\nOn=1\nOff=0\nOther=-3\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("S", "Count", 7), 42);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 7), 7);
    EXPECT_TRUE(ini.ReadBool("S", "On", false));
    EXPECT_FALSE(ini.ReadBool("S", "Off", true));
    EXPECT_TRUE(ini.ReadBool("S", "Other", false));
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
    EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
}

// The line before the first header belongs to no section: it is not listed and survives the
// update. Erasing B takes its header and both keys, whereas deleting the last key of A leaves an
// empty section that still exists.
TEST_F(IniFileTest, ReadSectionsEraseSectionAndDeleteKey) {
    WriteBytes(path_, "top=1\n[A]\nx=1\n[B]\ny=1\nz=2\n[C]\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadSections(), (Strings{"A", "B", "C"}));
    ini.EraseSection("b");
    ini.DeleteKey("A", "X");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path_), "top=1\n[A]\n[C]\n");
    TIniFile reread(path_);
    EXPECT_FALSE(reread.SectionExists("B"));
    EXPECT_TRUE(reread.SectionExists("A"));
    EXPECT_FALSE(reread.ValueExists("A", "x"));
}

// Writing does not shorten anything; the cut happens on reading. TooLong is one character over
// TMyIniFile's limit and loses just its final s, while a plain TIniFile returns no more than 2047
// characters of the same stored value.
TEST_F(IniFileTest, LongValuesAreCutToTheReadersLimit) {
    const std::string exact(TMyIniFile::kMaxValueLength, 'q');
    const std::string tooLong = std::string(TMyIniFile::kMaxValueLength, 'r') + "s";
    {
        TIniFile ini(path_);
        ini.WriteString("Query", "Exact", exact);
        ini.WriteString("Query", "TooLong", tooLong);
        ini.UpdateFile();
    }
    TMyIniFile session(path_);
    EXPECT_EQ(session.ReadString("Query", "Exact", ""), exact);
    EXPECT_EQ(session.ReadString("Query", "TooLong", ""), tooLong.substr(0, TMyIniFile::kMaxValueLength));
    TIniFile plain(path_);
    EXPECT_EQ(plain.ReadString("Query", "Exact", ""), exact.substr(0, 2047));
}

// Each of the 2048 letters takes two bytes, 4096 in all. The result must hold 2047 letters in 4094
// bytes; a limit applied to bytes would stop after about half of them.
TEST_F(IniFileTest, LimitCountsCharactersNotBytes) {
    std::string umlauts;
    for (int i = 0; i < 2048; ++i) {
        umlauts += "\xC3\xA4";
    }
    WriteBytes(path_, "[S]\nText=" + umlauts + "\n");
    TIniFile ini(path_);
    std::string read = ini.ReadString("S", "Text", "");
    EXPECT_EQ(Utf8Length(read), 2047u);
    EXPECT_EQ(read, umlauts.substr(0, 2 * 2047));
}

// The byte order mark FF FE selects the encoding, callers still see UTF-8, and the added line must
// be encoded like the rest.
TEST_F(IniFileTest, Utf16LittleEndianFileIsReadAndWrittenBackAsSuch) {
    const std::string text = "[SourceDB]\r\nServer=m\xC3\xBCnchen\r\n";
    WriteBytes(path_, "\xFF\xFE" + Utf8ToUtf16Le(text));
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("SourceDB", "Server", ""), "m\xC3\xBCnchen");
    ini.WriteString("SourceDB", "User", "\xE2\x82\xAC");
    ini.UpdateFile();
    // Explicit lengths are needed because every second byte of most characters is zero and would
    // end a plain literal. The first line has 12 characters and so 24 bytes, the second 16 and 32,
    // the third 8 and 16.
    const std::string expected = std::string("\xFF\xFE", 2) +
        std::string("[\0S\0o\0u\0r\0c\0e\0D\0B\0]\0\r\0\n\0", 24) +
        std::string("S\0e\0r\0v\0e\0r\0=\0m\0\xFC\0n\0c\0h\0e\0n\0\r\0\n\0", 32) +
        std::string("U\0s\0e\0r\0=\0\xAC\x20\r\0\n\0", 16);
    EXPECT_EQ(ReadBytes(path_), expected);
}

// The mark must not become part of the first line, or the header [S] would go unrecognized.
TEST_F(IniFileTest, Utf8ByteOrderMarkIsKept) {
    WriteBytes(path_, "\xEF\xBB\xBF[S]\nk=v\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadSections(), Strings{"S"});
    ini.WriteString("S", "k", "w");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path_), "\xEF\xBB\xBF[S]\nk=w\n");
}

TEST_F(IniFileTest, CrLfLineEndsAreKeptAndUsedForNewLines) {
    WriteBytes(path_, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    ini.WriteString("A", "z", "3");
    ini.WriteString("C", "w", "4");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

// The added line has to use the line end already found in the file, including a lone CR.
TEST_F(IniFileTest, LinesEndedByCrAloneLfOrBothAreReadAndKept) {
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CR LF");
        WriteBytes(path_, "[A]" + eol + "x=1" + eol + eol + "[B]" + eol + "y=2" + eol);
        TIniFile ini(path_);
        EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
        EXPECT_EQ(ini.ReadString("B", "y", ""), "2");
        ini.WriteString("A", "z", "3");
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(path_), "[A]" + eol + "x=1" + eol + "z=3" + eol + eol + "[B]" + eol + "y=2" + eol);
    }
    // Mixed ends: each line keeps its own.
    WriteBytes(path_, "[A]\rx=1\r\ny=2\n");
    TIniFile mixed(path_);
    EXPECT_EQ(mixed.ReadString("A", "x", ""), "1");
    EXPECT_EQ(mixed.ReadString("A", "y", ""), "2");
    mixed.UpdateFile();
    EXPECT_EQ(ReadBytes(path_), "[A]\rx=1\r\ny=2\n");
}

// Without the added line end the result would run together as x=1y=2.
TEST_F(IniFileTest, LastLineWithoutLineEndGetsOneWhenLinesFollow) {
    WriteBytes(path_, "[A]\nx=1");
    TIniFile ini(path_);
    ini.WriteString("A", "y", "2");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path_), "[A]\nx=1\ny=2\n");
}

// Reading from a missing file is not an error, and UpdateFile creates an empty file even when
// nothing was written.
TEST_F(IniFileTest, MissingFileIsEmptyAndCreatedOnUpdate) {
    TIniFile ini(path_);
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    EXPECT_EQ(ini.FileName(), path_);
    ini.UpdateFile();
    struct stat info {};
    EXPECT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

// WriteString stands outside the try block because it must succeed; the failure is due at
// UpdateFile, with the path in its message.
TEST_F(IniFileTest, UnwritableFileRaisesInOutErrorNamingIt) {
    TIniFile ini(dir_.File("no-such-folder/session.ini"));
    ini.WriteString("S", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "UpdateFile wrote into a missing folder";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-folder/session.ini"), std::string::npos) << e.what();
    }
}

// A folder exists but cannot be read as a file, so construction itself raises, unlike the missing
// file above.
TEST_F(IniFileTest, UnreadableFileRaisesInOutError) {
    EXPECT_THROW(TIniFile ini(dir_.Path()), EInOutError);
}

}  // namespace
}  // namespace stilbrook
