/*
 * Exercises a tree of named nodes, variables and formatting entries: building it, finding items by
 * path, writing it out as tagged text, reading it back and walking it. Declarations and current
 * values travel separately: settings text rebuilds the tree, while value text fills in variables
 * that are already declared, so settings have to be loaded first. Each test builds its own
 * repository, and those that need files work in a temporary folder. Failures are compared by their
 * exact message, so changing an error text breaks tests here.
 */
#include "foundation/Repository.h"

#include "foundation/DateTime.h"
#include "foundation/RepNodeIterator.h"
#include "foundation/Sources.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"

#include "tests/support/ErrorMessage.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Returns the written settings as a string, so that two trees can be compared by their text
// instead of item by item.
std::string SettingsText(const TRepository& Repository) {
    std::string text;
    Repository.WriteSettings(text);
    return text;
}

std::string ValuesText(const TRepository& Repository) {
    std::string text;
    Repository.WriteValues(text);
    return text;
}

// Binary mode keeps "\r\n" as given on every platform. The stream is a temporary, so it is flushed
// and closed at the end of the statement and the file can be read straight afterwards.
void WriteFile(const std::string& Path, const std::string& Content) {
    std::ofstream(Path, std::ios::binary) << Content;
}

TEST(Repository, NodesAreFoundByPathIgnoringCase) {
    TRepository repository;
    TRepositoryNode* test3 = repository.AddRepository("\\Test1\\Test2\\Test3\\");
    // Missing nodes along a path are created and existing ones reused: "Test1" came into being
    // with the line above, so it ends up with two items, "Test2" and "Test4".
    TRepositoryNode* test4 = repository.AddRepository("\\Test1\\Test4\\");
    TRepositoryNode* test1 = repository.FindPath("\\Test1\\");
    ASSERT_NE(test1, nullptr);
    EXPECT_EQ(test1->Items().Count(), 2);
    EXPECT_EQ(repository.FindPath("\\Test1\\Test2\\Test3\\"), test3);
    EXPECT_EQ(repository.FindPath("\\test1\\test2\\test3\\"), test3);
    EXPECT_EQ(repository.FindPath("\\Unknown\\"), nullptr);
    // A lone backslash names the root, which is the repository object itself; adding it creates
    // nothing.
    EXPECT_EQ(repository.FindPath("\\"), &repository);
    EXPECT_EQ(repository.AddRepository("\\"), &repository);
    // Path() stops at the parent, while PathPlusName() also includes the node's own name. For the
    // root both are a single backslash.
    EXPECT_EQ(test3->Path(), "\\Test1\\Test2\\");
    EXPECT_EQ(test3->PathPlusName(), "\\Test1\\Test2\\Test3\\");
    EXPECT_EQ(repository.Path(), "\\");
    EXPECT_EQ(repository.PathPlusName(), "\\");
    EXPECT_EQ(repository.GetName(), "Root");

    // Relative paths start at the node; a leading "\" climbs to the root.
    EXPECT_EQ(test1->FindPath("Test4\\"), test4);
    EXPECT_EQ(test3->FindPath("\\Test1\\Test4\\"), test4);
    // Adding a path that already exists returns the existing node, so callers may use it to find
    // or create.
    EXPECT_EQ(test1->AddRepository("Test2\\Test3\\"), test3);
    EXPECT_EQ(test1->AddRepository("New\\")->PathPlusName(), "\\Test1\\New\\");

    EXPECT_EQ(repository.FindItemByName("test1"), test1);
    EXPECT_EQ(repository.FindItemByName("unknown"), nullptr);
}

TEST(Repository, PathAndNameErrors) {
    TRepository repository;
    repository.AddVariable("\\Test1\\", "Var2", 0, 10, "help", "Var2 test", "");
    EXPECT_EQ(testsupport::ErrorMessage([&] { repository.AddRepository("\\Test1"); }),
              "Repository path name must end in \\");
    EXPECT_EQ(testsupport::ErrorMessage([&] { repository.FindPath("\\Test1\\Next"); }),
              "Repository path must end with a \\");
    // A variable takes up its name within the node, so no child node can be made under it. Looking
    // up the same path is not an error and gives null.
    EXPECT_EQ(testsupport::ErrorMessage([&] { repository.AddRepository("\\Test1\\Var2\\"); }),
              "Illegal repository path: Mus point to a TRepositoryNode");
    EXPECT_EQ(repository.FindPath("\\Test1\\Var2\\"), nullptr);
    // Names are compared without regard to case, so "VAR2" collides with "Var2"; the message
    // quotes the name as it was passed in.
    EXPECT_EQ(testsupport::ErrorMessage(
                  [&] { repository.AddVariable("\\Test1\\", "VAR2", 0, 0, "", "", ""); }),
              "RepositoryNode: Item already exists: VAR2");
    EXPECT_EQ(testsupport::ErrorMessage([&] { repository.GetAsBoolean("\\Test1\\", "Nothing"); }),
              "Unknown variable: Nothing");
    // A missing node is reported just like a missing variable: the message names the variable and
    // not the path.
    EXPECT_EQ(testsupport::ErrorMessage([&] { repository.SetAsString("\\None\\", "Var2", "x"); }),
              "Unknown variable: Var2");
}

TEST(Repository, VariablesReadTheirValueOrElseTheirDefault) {
    TRepository repository;
    TRepVariable* var2 =
        repository.AddVariable("\\Test1\\", "Var2", 3, 10, "Help", "Var2 test", "");
    EXPECT_EQ(repository.GetVariable("\\Test1\\", "Var2"), var2);
    EXPECT_EQ(repository.GetVariable("\\test1\\", "var2"), var2);
    // An empty path means the node the call is made on, so a variable can be fetched from its own
    // node directly.
    EXPECT_EQ(repository.FindPath("\\Test1\\")->GetVariable("", "VAR2"), var2);
    EXPECT_EQ(repository.GetVariable("\\Test1\\", "Var3"), nullptr);
    EXPECT_EQ(var2->Parent()->PathPlusName(), "\\Test1\\");
    EXPECT_EQ(var2->Caption, "Var2 test");
    EXPECT_EQ(var2->Height, 3);
    EXPECT_EQ(var2->Width, 10);
    EXPECT_EQ(var2->Default().Name(), "Var2 Default");

    repository.AddVariable("\\Vars\\", "Boolean", 0, 0, "", "", "checkbox");
    repository.SetAsBoolean("\\Vars\\", "Boolean", true);
    EXPECT_TRUE(repository.GetAsBoolean("\\Vars\\", "Boolean"));

    TRepVariable* count = repository.AddVariable("\\Vars\\", "Count", 0, 0, "", "", "");
    // Only the default is set here. Reading the variable then yields 2 and the default's type,
    // until a value of its own takes over with 100.
    count->Default().SetAsInteger(2);
    EXPECT_EQ(repository.GetAsInteger("\\Vars\\", "Count"), 2);
    EXPECT_EQ(count->VarType(), TVarType::Integer);
    count->Value().SetAsInteger(100);
    EXPECT_EQ(repository.GetAsInteger("\\Vars\\", "Count"), 100);
    // Setting through the variable changes its value, not its default, which is why the value text
    // below shows 6.
    count->SetAsInteger(6);
    const std::string values = ValuesText(repository);
    EXPECT_NE(values.find("<value path=\\Vars\\ name=\"Count\" value=\"6\" vartype=Integer>"),
              std::string::npos)
        << values;
}

// A small tree in the files' exact line form.
TEST(Repository, FilesHaveTheirLineForm) {
    // The order of these calls matters, because items are written in the order they were added:
    // "Net" with its port and formatting first, then "Flag".
    TRepository repository;
    TRepVariable* port = repository.AddVariable("\\Net\\", "Port", 0, 5, "The port", "Port", "");
    port->Default().SetAsInteger(80);
    port->Alignment = TRepAlignment::RightOfAbove;
    repository.FindPath("\\Net\\")->SetDisplayType("Panel");
    TNodeFormatting* group = repository.AddNodeFormatting("\\Net\\");
    group->Type = "Container";
    group->Columns = 1;
    group->Style = "GroupBox";
    group->Caption = "Proxy";
    TRepVariable* flag = repository.AddVariable("\\", "Flag", 0, 0, "", "On", "checkbox");
    flag->SetAsBoolean(true);

    // A node's path attribute holds its parent's path, with its own name given separately. The
    // root writes no opening tag but does write a closing one, hence two "</node>" lines for one
    // "<node". "Flag" has no default, so its default type is Null and its default value is empty.
    EXPECT_EQ(SettingsText(repository),
              "<node path=\\ displaytype=\"Panel\" name=\"Net\">\r\n"
              "<settings path=\\Net\\ name=\"Port\" nativetype=\"\" caption=\"Port\" "
              "helptext=\"The port\" width=5 height=0 defvartype=Integer indent=0 "
              "align=RightOfAbove defvalue=\"80\"></settings>\r\n"
              "<formatting path=\"\\Net\\\" type=\"Container\" columns=1 style=\"GroupBox\" "
              "caption=\"Proxy\" align= ></formatting>\r\n"
              "</node>\r\n"
              "<settings path=\\ name=\"Flag\" nativetype=\"checkbox\" caption=\"On\" "
              "helptext=\"\" width=0 height=0 defvartype=Null indent=0 align=Left "
              "defvalue=\"\"></settings>\r\n"
              "</node>\r\n");
    // Port was never set, so its default 80 is written as its value. A true boolean is written as
    // "1". Display types and formatting belong to the settings and do not appear here.
    EXPECT_EQ(ValuesText(repository),
              "<node path=\\ name=\"Net\">\r\n"
              "<value path=\\Net\\ name=\"Port\" value=\"80\" vartype=Integer></value>\r\n"
              "</node>\r\n"
              "<value path=\\ name=\"Flag\" value=\"1\" vartype=Boolean></value>\r\n"
              "</node>\r\n");
}

// Round trip through both files. The original is filled with awkward content, written out and
// loaded into an empty repository, then compared first as text and afterwards field by field, so
// that something lost in writing as well as in reading is noticed.
TEST(Repository, SettingsAndValuesReproduceTheTree) {
    const std::string folder = testsupport::MakeTempFolder();
    TRepository original;
    original.AddRepository("\\Empty\\");
    // Quotes, line breaks, backslashes and angle brackets all have a meaning in the tagged text,
    // so this variable carries them in its help text, caption, default and value.
    TRepVariable* name = original.AddVariable("\\General\\", "Name", 2, 30, "Who \"you\" are\r\n",
                                              "Name <first>", "");
    name->Default().SetAsString("C:\\Users\\x");
    name->SetAsString("Line 1\r\nLine 2 \"quoted\" \\ back <tag>");
    name->Indent = 3;
    name->Alignment = TRepAlignment::LeftOfAbove;
    // Ratio gets a default but no value, so that the checks further down can show what becomes of
    // an unset value.
    TRepVariable* ratio = original.AddVariable("\\General\\Numbers\\", "Ratio", 0, 6, "", "", "");
    ratio->Default().SetAsFloat(2.5);
    TRepVariable* when = original.AddVariable("\\General\\Numbers\\", "When", 0, 6, "", "", "");
    when->Default().SetAsDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 10, 0));
    when->SetAsDateTime(EncodeDateTime(2001, 12, 31, 0, 0, 1, 0));
    TRepVariable* fast = original.AddVariable("\\General\\", "Fast", 0, 0, "", "", "RadioButton");
    fast->Default().SetAsBoolean(false);
    TNodeFormatting* page = original.AddNodeFormatting("\\General\\Numbers\\");
    page->Type = "Container";
    page->Columns = 1;
    page->Style = "PageControl";
    page->Caption = "Test";
    page->Align = "Left";
    // Names with blanks, quotes, ">" and a path that begins like an escaped
    // one all read back as they were.
    TRepVariable* odd =
        original.AddVariable("\\My \"odd\" >node\\", "A \"b\" > c", 0, 0, "", "", "");
    odd->SetAsString("'single' and \"double\"");
    original.AddNodeFormatting("\\My \"odd\" >node\\")->Align = "far right";
    original.AddRepository("\\My \"odd\" >node\\")->SetDisplayType("Tab \"x\"");
    // Two backslashes in a row give a node with an empty name below the root, which must survive
    // the round trip as well.
    original.AddVariable("\\\\", "Under an empty name", 0, 0, "", "", "");

    const std::string settings = SettingsText(original);
    WriteFile(folder + "Settings.dat", settings);
    original.SaveValuesToFile(folder + "Values.dat");

    TRepository copy;
    // The settings create the variables that the value file refers to. Loading the values first
    // would fail, because a value for an undeclared variable is an error.
    copy.LoadSettingsFromFile(folder + "Settings.dat");
    EXPECT_EQ(SettingsText(copy), settings);
    // Stores the name that LoadValues() then reads from; the load itself takes no argument.
    copy.SetFileName(folder + "Values.dat");
    copy.LoadValues();
    EXPECT_EQ(ValuesText(copy), ValuesText(original));

    TRepVariable* readName = copy.GetVariable("\\General\\", "Name");
    ASSERT_NE(readName, nullptr);
    EXPECT_EQ(readName->AsString(), "Line 1\r\nLine 2 \"quoted\" \\ back <tag>");
    EXPECT_EQ(readName->Default().AsString(), "C:\\Users\\x");
    EXPECT_EQ(readName->HelpText, "Who \"you\" are\r\n");
    EXPECT_EQ(readName->Caption, "Name <first>");
    EXPECT_EQ(readName->Height, 2);
    EXPECT_EQ(readName->Width, 30);
    EXPECT_EQ(readName->Indent, 3);
    EXPECT_EQ(readName->Alignment, TRepAlignment::LeftOfAbove);
    TRepVariable* readRatio = copy.GetVariable("\\General\\Numbers\\", "Ratio");
    EXPECT_EQ(readRatio->Default().VarType(), TVarType::Float);
    // An unset value is written as its default, so it reads back set.
    EXPECT_EQ(readRatio->Value().VarType(), TVarType::Float);
    EXPECT_DOUBLE_EQ(readRatio->AsFloat(), 2.5);
    TRepVariable* readWhen = copy.GetVariable("\\General\\Numbers\\", "When");
    EXPECT_EQ(readWhen->Default().VarType(), TVarType::DateTime);
    // Dates are compared with a small tolerance because they are floating-point numbers that have
    // passed through text.
    EXPECT_NEAR(readWhen->Default().AsDateTime(), EncodeDateTime(2024, 2, 29, 13, 45, 10, 0), 1e-8);
    EXPECT_NEAR(readWhen->AsDateTime(), EncodeDateTime(2001, 12, 31, 0, 0, 1, 0), 1e-8);
    EXPECT_EQ(copy.GetVariable("\\General\\", "Fast")->NativeType, "RadioButton");
    EXPECT_FALSE(copy.GetAsBoolean("\\General\\", "Fast"));
    EXPECT_EQ(copy.GetVariable("\\My \"odd\" >node\\", "A \"b\" > c")->AsString(),
              "'single' and \"double\"");
    EXPECT_EQ(copy.FindPath("\\My \"odd\" >node\\")->DisplayType(), "Tab \"x\"");
    EXPECT_NE(copy.GetVariable("\\\\", "Under an empty name"), nullptr);

    auto iterator = copy.FindPath("\\General\\Numbers\\")->CreateIterator();
    // A new iterator already stands on the first item, so First() is not needed. The loop passes
    // over the two variables to reach the formatting entry, and the end check stops it if there is
    // none.
    while (!iterator->IsDone() && iterator->CurFormatting() == nullptr) {
        iterator->Next();
    }
    ASSERT_NE(iterator->CurFormatting(), nullptr);
    EXPECT_EQ(iterator->CurFormatting()->Type, "Container");
    EXPECT_EQ(iterator->CurFormatting()->Columns, 1);
    EXPECT_EQ(iterator->CurFormatting()->Style, "PageControl");
    EXPECT_EQ(iterator->CurFormatting()->Caption, "Test");
    EXPECT_EQ(iterator->CurFormatting()->Align, "Left");
}

// Loading values matches names without regard to case ("x" sets "X") and accepts a lower-case type
// name. The formatting tag is skipped together with its unknown attribute, although the same
// attribute would be an error in a settings file.
TEST(Repository, ValueFilesSetOnlyDeclaredVariables) {
    TRepository repository;
    repository.AddVariable("\\A\\", "X", 0, 0, "", "", "")->Default().SetAsInteger(1);
    repository.LoadValuesFromString("<node path=\\ name=\"A\">\r\n"
                                    "<value path=\\A\\ name=\"x\" value=\"42\" vartype=integer>"
                                    "</value>\r\n<formatting path=\\A\\ whatever=1>\r\n"
                                    "</node>\r\n</node>\r\n");
    EXPECT_EQ(repository.GetAsInteger("\\A\\", "X"), 42);
    EXPECT_EQ(repository.GetVariable("\\A\\", "X")->Value().VarType(), TVarType::Integer);

    // Without a vartype attribute the value is still taken over, and it can be read as the text
    // "7".
    std::istringstream stream("<value path=\\A\\ name=\"X\" value=\"7\"></value>");
    repository.LoadValuesFromStream(stream);
    EXPECT_EQ(repository.GetVariable("\\A\\", "X")->Value().AsString(), "7");
}

TEST(Repository, ReadingErrorsCarryTheirTexts) {
    const std::vector<std::pair<std::string, std::string>> settingsCases = {
        {"<settings name=\"x\">", "ReadFromTag: No path specified"},
        {"<node path=\\Missing\\ name=\"x\">", "ReadFromTag: Path not found: \\Missing\\"},
        {"<other path=\\>", "ReadSettings: Unknown tag: other"},
        {"<settings path=\\ name=\"x\" colour=red>",
         "TRepVariable.ReadSettingsFromTag: Unknown attribute: colour"},
        {"<settings path=\\ name=\"x\" align=Centre>", "ReadAlignment: Unknown Alignment: Centre"},
        {"<node path=\\ name=\"x\" kind=1>", "ReadSettings: Unknown attr: kind"},
        {"<formatting path=\"\\\" type=\"Button\" size=2>", "NodeFormatting: Unknown Attr: size"},
        {"<node path=\\ name=\"a\"><settings path=\\a\\ name=\"b\"><settings path=\\b\\>",
         "ReadFromTag: Path not found: \\b\\"},
    };
    const std::string folder = testsupport::MakeTempFolder();
    for (const auto& [text, message] : settingsCases) {
        WriteFile(folder + "s.dat", text);
        // A fresh repository for each case keeps nodes read before one error from affecting the
        // next case.
        TRepository repository;
        EXPECT_EQ(
            testsupport::ErrorMessage([&] { repository.LoadSettingsFromFile(folder + "s.dat"); }),
            message)
            << text;
    }

    // What was read before the error stays.
    TRepository partial;
    // The bad tag stands between two good ones: "Kept" is read before it and stays, while "Lost"
    // comes after it and is never reached. A failed load is therefore not rolled back.
    WriteFile(folder + "s.dat", "<node path=\\ name=\"Kept\"><bad path=\\>"
                                "<node path=\\ name=\"Lost\">");
    EXPECT_THROW(partial.LoadSettingsFromFile(folder + "s.dat"), ERepositoryError);
    EXPECT_NE(partial.FindPath("\\Kept\\"), nullptr);
    EXPECT_EQ(partial.FindPath("\\Lost\\"), nullptr);

    // A variable without a parent is enough here, since both calls reject the tag by its name.
    // ReadSettingsFromTag() refuses "value" and ReadFromTag() refuses "settings", so the two kinds
    // of tag cannot be mixed up.
    TRepVariable variable(nullptr, "v");
    TTag wrong("value");
    EXPECT_EQ(testsupport::ErrorMessage([&] { variable.ReadSettingsFromTag(wrong); }),
              "TRepVariable.ReadSettingsFromTag: Unknown Tag.Name");
    TTag settings("settings");
    EXPECT_EQ(testsupport::ErrorMessage([&] { variable.ReadFromTag(settings); }),
              "Error reading variable from tag: v");

    const std::vector<std::pair<std::string, std::string>> valueCases = {
        {"<value name=\"X\">", "ReadFromTag: No path specified"},
        {"<value path=\\A\\ value=\"1\">", "ReadFromTag: Attr not found: Name"},
        {"<value path=\\A\\ name=\"Y\">", "ReadFromTag: Variable doesn't exist: Y"},
        {"<value path=\\B\\ name=\"X\">", "ReadFromTag: Variable doesn't exist: X"},
        {"<value path=\\A\\ name=\"X\" size=3>", "Error reading variable from tag: size"},
        {"<settings path=\\A\\ name=\"X\">", "ReadSettings: Unknown tag: settings"},
    };
    for (const auto& [text, message] : valueCases) {
        TRepository repository;
        repository.AddVariable("\\A\\", "X", 0, 0, "", "", "");
        EXPECT_EQ(testsupport::ErrorMessage([&] { repository.LoadValuesFromString(text); }),
                  message)
            << text;
    }

    TRepository repository;
    // A file that does not exist surfaces as ESourceError, so callers who catch ERepositoryError
    // should not count on that alone for loading.
    EXPECT_THROW(repository.LoadValuesFromFile(folder + "none.dat"), ESourceError);
}

TEST(Repository, IteratorVisitsItemsInOrder) {
    TRepository repository;
    // The kinds are mixed on purpose: the walk has to follow the order of adding and not group
    // nodes, variables and formatting entries.
    repository.AddVariable("\\", "Var1", 0, 0, "", "", "");
    repository.AddRepository("\\Node1\\");
    repository.AddNodeFormatting("\\");
    repository.AddRepository("\\Node2\\");
    repository.AddVariable("\\", "Var2", 0, 0, "", "", "");

    auto iterator = repository.CreateIterator();
    std::vector<std::string> visited;
    for (iterator->First(); !iterator->IsDone(); iterator->Next()) {
        // Each pointer test counts as 0 or 1, so a sum of 1 means that exactly one of the three
        // accessors is set for the current item. The choice of the visited name below relies on
        // this.
        const int set = (iterator->CurNode() != nullptr) + (iterator->CurVariable() != nullptr) +
                        (iterator->CurFormatting() != nullptr);
        EXPECT_EQ(set, 1);
        visited.push_back(iterator->CurFormatting()
                              ? "formatting"
                              : (iterator->CurNode() ? iterator->CurNode()->GetName()
                                                     : iterator->CurVariable()->GetName()));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Var1", "Node1", "formatting", "Node2", "Var2"}));
    // Past the end the accessors give null, but a further Next() throws, so loops have to test
    // IsDone() first.
    EXPECT_EQ(iterator->CurNode(), nullptr);
    EXPECT_EQ(iterator->CurVariable(), nullptr);
    EXPECT_EQ(testsupport::ErrorMessage([&] { iterator->Next(); }),
              "RepNodeIterator out of bounds error");

    // Restarts from the beginning even after the end was reached, and skips "Var1" to stop at the
    // first node.
    iterator->FirstNode();
    EXPECT_EQ(iterator->CurNode()->GetName(), "Node1");
    iterator->NextNode();
    EXPECT_EQ(iterator->CurNode()->GetName(), "Node2");
    // No node follows "Node2", so the iterator runs to its end although the variable "Var2" still
    // lies ahead.
    iterator->NextNode();
    EXPECT_TRUE(iterator->IsDone());

    iterator->FirstVariable();
    EXPECT_EQ(iterator->CurVariable()->GetName(), "Var1");
    iterator->NextVariable();
    EXPECT_EQ(iterator->CurVariable()->GetName(), "Var2");
    // Both variables have been visited, so the variable walk ends in the same done state as the
    // node walk.
    iterator->NextVariable();
    EXPECT_TRUE(iterator->IsDone());

    // On a node without items the iterator is done from the start, and FirstNode() leaves it done
    // instead of throwing.
    auto empty = repository.FindPath("\\Node1\\")->CreateIterator();
    EXPECT_TRUE(empty->IsDone());
    empty->FirstNode();
    EXPECT_TRUE(empty->IsDone());
}

TEST(Repository, SavingReplacesTheWholeFileSafely) {
    const std::string file = testsupport::MakeTempFolder() + "Values.dat";
    // The old content is much longer than the new, so overwriting in place without shortening the
    // file would leave trailing "x" characters and fail the comparison.
    const std::string old(5000, 'x');
    WriteFile(file, old);
    TRepository repository;
    repository.AddVariable("\\", "A", 0, 0, "", "", "")->SetAsInteger(1);
    repository.SetFileName(file);
    repository.SaveValues();
    EXPECT_EQ(platform::ReadFileBytes(file).value(), ValuesText(repository));
    // The previous content is kept beside the file under the added ending ".bak".
    EXPECT_EQ(platform::ReadFileBytes(file + ".bak").value(), old);

    // The target folder does not exist, so the file cannot be created; the failure has to reach
    // the caller as an exception.
    EXPECT_THROW(repository.SaveValuesToFile(file + ".missing/folder/Values.dat"),
                 ERepositoryError);
}

} // namespace
