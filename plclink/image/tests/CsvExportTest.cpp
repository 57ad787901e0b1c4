/*
 * Turns CSV lines into a structure declaration and compares the result with the full expected
 * text. One test goes through WriteCsvExport, which reads a file and puts its result beside it
 * with the extension EXP; the other hands text straight to CsvExportText and checks both the error
 * and the text made up to it. Both take the tail of their expected text from closingLines, because
 * the declaration is closed in the same way after a success and after a failure.
 */
#include "plclink/image/files/CsvExport.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class CsvExportTest : public test::FreshStateTest {
protected:
    testsupport::TempDir m_dir{"image_exp"};
};

// The address is spliced in behind 16#, so it has to be bare hex digits: 70000 gives 16#70000. The
// example is a whole assignment without its semicolon, which is added here.
std::string closingLines(const std::string& address, const std::string& example)
{
    return "END_STRUCT\r\nEND_TYPE\r\n\r\n(* @END_DECLARATION := '0' *)\r\n\r\n"
           "(* @GLOBAL_VARIABLE_LIST := 'CSV_TEST' *)\r\n(* @PATH := '' *)\r\n(* @SYMFILEFLAGS := '2048' *)\r\n"
           "VAR_GLOBAL\r\n"
           "  CSV_TEST : POINTER TO typeCSV_TEST := 16#" +
           address +
           ";\r\n"
           "(* Example: CSV_TEST^." +
           example +
           "; *)\r\n"
           "END_VAR\r\n\r\n(* @OBJECT_END := 'CSV_TEST' *)\r\n(* @CONNECTIONS := 'CSV_TEST' *)\r\n"
           "FILENAME : ''\r\nFILETIME : 0\r\nEXPORT : 0\r\nNUMOFCONNECTIONS : 0\r\n*)\r\n";
}

TEST_F(CsvExportTest, ExportFileAgainstGoldenText)
{
    const std::string csv = "Values of the test rig\r\n"
                            "Gox Data at 70000;;\r\n"
                            "\r\n"
                            "x;1;BOOL;Start\r\n"
                            "x;300;word;Speed\r\n"
                            "x;abc;STRING;Na me\r\n"
                            "x;2;BYTE;\r\n"
                            "x;5;INT;Reserve\r\n"
                            "x;1,5;REAL;Gain\r\n";
    const std::string path = m_dir.write("Test.csv", csv);
    ASSERT_TRUE(WriteCsvExport(path));
    const std::string want = "(* @PATH := '' *)\r\n"
                             "TYPE typeCSV_TEST:\r\n"
                             "STRUCT\r\n"
                             "  Start : BOOL;\r\n"
                             "  align_4 : BYTE;\r\n"
                             "  Speed : WORD;\r\n"
                             "  Name : STRING[3];\r\n"
                             "  n6 : BYTE;\r\n"
                             "  align_7 : BYTE;\r\n"
                             "  Reserve_7 : INT;\r\n"
                             "  Gain : REAL;\r\n" +
                             closingLines("70000", "Start := 3.14");
    EXPECT_EQ(ReadFileWhole(m_dir.file("Test.EXP")), want);
}

TEST_F(CsvExportTest, BadDataLinesFailTheExportAfterItsClosingLines)
{
    struct Case {
        const char* name;
        std::string csv;
        ImageFileError error;
        std::string members;
        std::string example;
    };
    using Kind = ImageFileError::Kind;
    // The line numbers in the errors count from 1: in the first case x;1 is the third line, hence
    // 3. The members are those accepted before that line.
    const Case cases[] = {
        {"too few fields", "GOXDATAAT1000\nx;1;BYTE;A\nx;1\n", {Kind::MissingFields, 3}, "  A : BYTE;\r\n", "A := 5"},
        {"a second block line is a data line",
         "GOXDATAAT1000\nx;1;TIME;T\nGOXDATAAT1010\n",
         {Kind::MissingFields, 3},
         "  T : TIME;\r\n",
         "T := T#1s"},
        {"empty type", "GOXDATAAT1000\nx;1;;A\n", {Kind::UnknownType, 2}, "", " := "},
        {"type not in the table",
         "GOXDATAAT1000\nx;1;BOOL;B\nx;1;LREAL;A\n",
         {Kind::UnknownType, 3},
         "  B : BOOL;\r\n",
         "B := TRUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvExport exported = CsvExportText(c.csv, "TEST", ";");
        ASSERT_TRUE(exported.error);
        EXPECT_EQ(*exported.error, c.error);
        EXPECT_EQ(exported.text, "(* @PATH := '' *)\r\nTYPE typeCSV_TEST:\r\nSTRUCT\r\n" + c.members +
                                     closingLines("1000", c.example));
    }
    // The return value alone tells of the failure, since the file is left behind with the text
    // made so far.
    EXPECT_FALSE(WriteCsvExport(m_dir.write("BAD.CSV", cases[0].csv)));
    EXPECT_TRUE(FileExists(m_dir.file("BAD.EXP")));
}

} // namespace
} // namespace plclink
