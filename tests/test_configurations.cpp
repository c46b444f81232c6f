// Named configurations: the name dialog and its checks.
#include "ConfigNames.h"
#include "EditConfiguration.h"
#include "Globals.h"
#include "regunit.h"

#include "ScriptedPrompts.h"
#include "TempHome.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kr;
using kr::test::ScriptedPrompts;
using kr::test::TempHome;

namespace {

const std::string kExists = "The name of this configutation already exists. Please change it.";

// Creates configuration keys the way the launcher does: a value under each.
void SeedConfigs(const std::vector<std::string>& names) {
    for (const auto& name : names) WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath + "\\" + name, "PlayerName", name);
}

std::vector<std::string> SubKeys() {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, i);
        if (name.empty()) return names;
        names.push_back(name);
    }
}

void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

}  // namespace

// ---- the pure checks -------------------------------------------------------

TEST(ConfigNames, RefusesOnlyNamesThatBreakTheTree) {
    const std::size_t longest = 254 - RootKeyPath.size() - 1;  // the key path just fits
    struct Case {
        std::string name;
        bool refused;
    } cases[] = {
        {"", true},
        {"a\\b", true},
        {"\\", true},
        {"trailing\\", true},
        {std::string(longest, 'x'), false},
        {std::string(longest + 1, 'x'), true},
        {std::string(longest - 1, 'x') + "\xc3\xa9", true},  // 2 bytes: one too many
        {" ", false},
        {"  leading and trailing  ", false},
        {"Default settings", false},
        {"Deathmatch / CTF: 1.06 \"fast\"", false},
        {"K\xc3\xa4se", false},
    };
    for (const auto& c : cases) {
        const std::string problem = NameProblem(c.name);
        EXPECT_EQ(!problem.empty(), c.refused) << "name of " << c.name.size() << " bytes: " << c.name;
    }
    // Each refusal is one plain sentence or two, ending in a full stop.
    for (const std::string& name : {std::string(), std::string("a\\b"), std::string(longest + 1, 'x')}) {
        const std::string problem = NameProblem(name);
        ASSERT_FALSE(problem.empty());
        EXPECT_EQ(problem.back(), '.');
    }
}

TEST(ConfigNames, LooksUpNamesInEnumerationOrderIgnoringCase) {
    TempHome home;
    EXPECT_EQ(EnumerationPosition("Default settings"), -1);  // no tree at all
    SeedConfigs({"Default settings", "beta", "Alpha"});
    EXPECT_EQ(SubKeys(), (std::vector<std::string>{"Alpha", "beta", "Default settings"}));
    EXPECT_EQ(EnumerationPosition("Alpha"), 0);
    EXPECT_EQ(EnumerationPosition("ALPHA"), 0);
    EXPECT_EQ(EnumerationPosition("Beta"), 1);
    EXPECT_EQ(EnumerationPosition("default SETTINGS"), 2);
    EXPECT_EQ(EnumerationPosition("Default settings "), -1);  // blanks count
    EXPECT_EQ(EnumerationPosition("Gamma"), -1);
    EXPECT_EQ(EnumerationPosition(""), -1);
    EXPECT_TRUE(NameExists("bEtA"));
    EXPECT_FALSE(NameExists("Bet"));
}

// ---- the dialog ------------------------------------------------------------

class EditConfigDialog : public ::testing::Test {
protected:
    TempHome home;
    ScriptedPrompts prompts;
    TEditConfig dialog{prompts};

    void SetUp() override { SeedConfigs({"Default settings", "Alpha"}); }
    void Open(const std::string& name) {
        dialog.Accepted = false;
        dialog.ConfigName->setText(QString::fromStdString(name));
        dialog.show();
    }
};

TEST_F(EditConfigDialog, HasTheDescribedControls) {
    EXPECT_EQ(dialog.objectName(), "EditConfig");
    EXPECT_EQ(dialog.size(), QSize(248, 76));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.Label1->text(), "Please type in the name of the configuration:");
    EXPECT_EQ(dialog.Button1->text(), "Ok");
    EXPECT_EQ(dialog.Button2->text(), "Cancel");
    EXPECT_FALSE(dialog.Button1->autoDefault() || dialog.Button1->isDefault());
    EXPECT_FALSE(dialog.Button2->autoDefault() || dialog.Button2->isDefault());
    EXPECT_EQ(dialog.ConfigName->nextInFocusChain(), dialog.Button1);
    EXPECT_EQ(dialog.Button1->nextInFocusChain(), dialog.Button2);
    EXPECT_FALSE(dialog.Accepted);
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.Label1, dialog.ConfigName, dialog.Button1, dialog.Button2})
        EXPECT_TRUE(QRect(0, 0, 248, 76).contains(w->geometry())) << w->objectName().toStdString();
}

TEST_F(EditConfigDialog, OkWithANewNameAcceptsAndCloses) {
    Open("  Alpha 2 ");
    dialog.Button1->click();
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(SubKeys().size(), 2u);  // the dialog itself creates nothing
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(EditConfigDialog, ExistingNameInAnyLetterCaseIsRefusedAndTheDialogStays) {
    for (const char* name : {"Alpha", "ALPHA", "default settings"}) {
        prompts.ExpectMessage(kExists);
        Open(name);
        dialog.Button1->click();
        EXPECT_FALSE(dialog.Accepted) << name;
        EXPECT_TRUE(dialog.isVisible()) << name;
    }
    // Changing the name then gets through.
    dialog.ConfigName->setText("Alpha!");
    dialog.Button1->click();
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompts.Done());
}

TEST_F(EditConfigDialog, NamesThatBreakTheTreeAreRefusedWithOneMessage) {
    const std::string tooLong(254 - RootKeyPath.size(), 'n');
    for (const std::string& name : {std::string(), std::string("Alpha\\Sub"), tooLong}) {
        prompts.ExpectMessage(NameProblem(name));
        Open(name);
        dialog.Button1->click();
        EXPECT_EQ(prompts.messages.size(), 1u) << name;
        prompts.messages.clear();
        EXPECT_FALSE(dialog.Accepted);
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(SubKeys().size(), 2u);
}

TEST_F(EditConfigDialog, EnterInTheNameActsAsOkWhateverTheShiftState) {
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        Open("Beta");
        PressKey(dialog.ConfigName, key, modifiers);
        EXPECT_TRUE(dialog.Accepted);
        EXPECT_EQ(dialog.result(), mrOk);
        EXPECT_FALSE(dialog.isVisible());
    }
    // An existing name through Enter: the same refusal as OK.
    prompts.ExpectMessage(kExists);
    Open("alpha");
    PressKey(dialog.ConfigName, Qt::Key_Return);
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_TRUE(dialog.isVisible());
    // Other keys still type.
    PressKey(dialog.ConfigName, Qt::Key_A);
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_TRUE(prompts.Done());
}

TEST_F(EditConfigDialog, CancelAndTheCloseBoxLeaveAcceptedFalse) {
    Open("Beta");
    dialog.Button1->click();
    ASSERT_TRUE(dialog.Accepted);

    dialog.show();  // shown again without the caller clearing it
    dialog.Button2->click();
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_FALSE(dialog.isVisible());

    dialog.Accepted = true;
    dialog.show();
    dialog.close();  // the close box
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), mrCancel);

    dialog.Accepted = true;
    dialog.show();
    PressKey(dialog.ConfigName, Qt::Key_Escape);  // no cancel button: Escape does nothing
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_EQ(SubKeys().size(), 2u);
}
