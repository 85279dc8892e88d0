// Unsaved work: the title names the parameter file and marks edits, and
// every way out of the present inputs (closing, Ctrl+Q, Ctrl+O) asks Save /
// Discard / Cancel while there are edits to lose. The questions are answered
// from inside their own event loops, as a user would answer them.
#include "windowfixture.h"

#include "designview.h"
#include "paramset.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

using namespace srccalc;

namespace {

// What a question offered, as the user saw it.
struct TQuestion {
    QString Text;
    QString Informative;
    QMessageBox::StandardButtons Buttons;
};

class UnsavedWorkTest : public FileWindowTest {
protected:
    void SetUp() override
    {
        FileWindowTest::SetUp();
        Watch.setInterval(10);
        QObject::connect(&Watch, &QTimer::timeout, [this] { Poll(); });
        Watch.start();
    }

    void TearDown() override
    {
        Watch.stop();
        EXPECT_TRUE(Answers.empty()) << Answers.size() << " expected dialogs did not come";
        EXPECT_EQ(UnexpectedDialogs, 0);
        FileWindowTest::TearDown();
    }

    // The window with its inputs saved in Dir's "saved.ini" and shown.
    void StartSaved()
    {
        Form->SetFilePath(Path());
        Form->SaveFile(nullptr);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_FALSE(Form->isWindowModified());
    }

    QString Path() const { return Dir.filePath(QStringLiteral("saved.ini")); }

    // Types into Vin as a user does.
    void EditVin()
    {
        QTest::keyClicks(Form->Field(TInputField::Vin), QStringLiteral("5"));
        ASSERT_EQ(Form->Field(TInputField::Vin)->text(), QStringLiteral("3805"));
    }

    // The next modal dialogs get these buttons, in this order.
    void Answer(QMessageBox::StandardButton Button)
    {
        Answers.push_back([this, Button](QWidget* Dialog) {
            auto* Box = qobject_cast<QMessageBox*>(Dialog);
            if (!Box) {
                ADD_FAILURE() << "not a question: " << Dialog->metaObject()->className();
                Dialog->close();
                return;
            }
            Questions.push_back({Box->text(), Box->informativeText(), Box->standardButtons()});
            Box->button(Button)->click();
        });
    }
    void CancelFileDialog()
    {
        Answers.push_back([this](QWidget* Dialog) {
            auto* Files = qobject_cast<QFileDialog*>(Dialog);
            EXPECT_NE(Files, nullptr) << "not a file dialog";
            ++FileDialogs;
            static_cast<QDialog*>(Dialog)->reject();
        });
    }

    QTemporaryDir Dir;
    std::vector<TQuestion> Questions;
    int FileDialogs = 0;

private:
    // A dialog is answered once it has been the active modal one for a few
    // polls: by then its own event loop runs and takes the answer.
    void Poll()
    {
        QWidget* Dialog = QApplication::activeModalWidget();
        if (!Dialog || Dialog == Answered) {
            Seen = nullptr;
            return;
        }
        if (Dialog != Seen) {
            Seen = Dialog;
            SeenPolls = 0;
        }
        if (++SeenPolls < 3)
            return;
        Answered = Dialog;
        if (Answers.empty()) {
            ++UnexpectedDialogs;
            ADD_FAILURE() << "a dialog nobody expected: " << Dialog->metaObject()->className();
            if (auto* Box = qobject_cast<QDialog*>(Dialog))
                Box->reject();
            return;
        }
        const auto Next = Answers.front();
        Answers.erase(Answers.begin());
        Next(Dialog);
    }

    QTimer Watch;
    std::vector<std::function<void(QWidget*)>> Answers;
    QPointer<QWidget> Seen;
    QPointer<QWidget> Answered;
    int SeenPolls = 0;
    int UnexpectedDialogs = 0;
};

TEST_F(UnsavedWorkTest, TitleNamesTheFileAndMarksEdits)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("untitled[*] \u2014 SRC / LLC calculator"));
    EXPECT_FALSE(Form->isWindowModified());
    Form->Field(TInputField::Toff)->setText(QStringLiteral("60n"));
    EXPECT_TRUE(Form->isWindowModified());

    StartSaved();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("saved.ini[*] \u2014 SRC / LLC calculator"));
    EditVin();
    EXPECT_TRUE(Form->isWindowModified());
    // Back to what the file holds: nothing is lost any more.
    Form->Field(TInputField::Vin)->setText(QStringLiteral("380"));
    EXPECT_FALSE(Form->isWindowModified());

    // The settings of the design views and of the export are in the file too.
    Form->Field(TInputField::ExportName)->setText(QStringLiteral("other"));
    EXPECT_TRUE(Form->isWindowModified());
    Form->SaveFile(nullptr);
    EXPECT_FALSE(Form->isWindowModified());
    Form->ExportResolution()->setValue(100);
    EXPECT_TRUE(Form->isWindowModified());
}

// The design views' choices and the target line are kept in the file: a
// choice made is an edit, and choosing back what the file holds is none.
TEST_F(UnsavedWorkTest, TheDesignViewsChoicesAndTheTargetAreEdits)
{
    StartSaved();
    TDesignView& Design = *Form->DesignView();
    for (QComboBox* Combo : {Design.ComboVertical, Design.ComboHorizontal, Design.ComboFamily, Design.ComboMapColour}) {
        SCOPED_TRACE(Combo->currentText().toStdString());
        Combo->setCurrentIndex(1);
        EXPECT_TRUE(Form->isWindowModified());
        Combo->setCurrentIndex(0);
        EXPECT_FALSE(Form->isWindowModified());
    }
    QTest::keyClicks(Form->TargetField(), QStringLiteral("5"));
    EXPECT_TRUE(Form->isWindowModified());
    Form->SaveFile(nullptr);
    EXPECT_FALSE(Form->isWindowModified());
    EXPECT_EQ(TParameterSet::Load(Path()).Target, QStringLiteral("185"));
}

// Every way out of the inputs with each answer: Cancel keeps window, edits
// and file; Discard goes on and leaves the file; Save writes the edit first.
TEST_F(UnsavedWorkTest, ClosingQuittingAndOpeningAskBeforeLosingEdits)
{
    enum class TWay { Close, CtrlQ, CtrlO };
    struct Case {
        TWay Way;
        QMessageBox::StandardButton Button;
        bool GoesOn;     // the window closes, or the open dialog comes
        const char* Vin;  // in the file afterwards
    };
    const Case Cases[] = {
        {TWay::Close, QMessageBox::Cancel, false, "380"},  {TWay::Close, QMessageBox::Discard, true, "380"},
        {TWay::Close, QMessageBox::Save, true, "3805"},    {TWay::CtrlQ, QMessageBox::Cancel, false, "380"},
        {TWay::CtrlQ, QMessageBox::Discard, true, "380"},  {TWay::CtrlQ, QMessageBox::Save, true, "3805"},
        {TWay::CtrlO, QMessageBox::Cancel, false, "380"},  {TWay::CtrlO, QMessageBox::Discard, true, "380"},
        {TWay::CtrlO, QMessageBox::Save, true, "3805"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(c.Way) << ", button " << c.Button);
        Form = std::make_unique<TMainWindow>();
        Questions.clear();
        FileDialogs = 0;
        StartSaved();
        EditVin();
        Answer(c.Button);
        if (c.Way == TWay::CtrlO && c.GoesOn)
            CancelFileDialog();
        switch (c.Way) {
        case TWay::Close:
            EXPECT_EQ(Form->close(), c.GoesOn);
            break;
        case TWay::CtrlQ: {
            auto* Quit = WindowControl<QAction>(*Form, "MenuQuit");
            ASSERT_EQ(Quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
            Quit->trigger();
            break;
        }
        case TWay::CtrlO: {
            auto* Open = WindowControl<QAction>(*Form, "MenuOpen");
            ASSERT_EQ(Open->shortcut(), QKeySequence(QKeySequence::Open));
            Open->trigger();
            break;
        }
        }
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0].Text, QStringLiteral("\u201Csaved.ini\u201D changed since the last save."));
        EXPECT_EQ(Questions[0].Buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (c.Way == TWay::CtrlO)
            EXPECT_EQ(FileDialogs, c.GoesOn ? 1 : 0);
        else
            EXPECT_EQ(Form->isVisible(), !c.GoesOn);
        EXPECT_EQ(TParameterSet::Load(Path()).Vin, QLatin1String(c.Vin));
        EXPECT_EQ(Form->Field(TInputField::Vin)->text(), QStringLiteral("3805")) << "the fields stay as they were";
        EXPECT_EQ(Form->isWindowModified(), c.Button != QMessageBox::Save);
    }
}

TEST_F(UnsavedWorkTest, WithoutEditsNothingIsAsked)
{
    StartSaved();
    Form->Recompute(nullptr);
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Questions.empty());
}

// The on-time that Find Ton writes is an edit like a typed one.
TEST_F(UnsavedWorkTest, ATonFoundIsAnEditToo)
{
    Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
    StartSaved();
    WindowControl<QLineEdit>(*Form, "FindTonTarget")->setText(Local(QStringLiteral("18.5")));
    WindowControl<QPushButton>(*Form, "FindTonButton")->click();
    ASSERT_NE(Form->Field(TInputField::Ton)->text(), QStringLiteral("3u"));
    EXPECT_TRUE(Form->isWindowModified());
    Answer(QMessageBox::Cancel);
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Questions.size(), 1u);
}

// An edit of a secondary-side field reaches the stored value with the next
// recompute; closing before its timer ran still finds the edit.
TEST_F(UnsavedWorkTest, AnEditWaitingForItsRecomputeIsFound)
{
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
    StartSaved();
    // A readable value: the secondary field reaches the stored primary value
    // only once it reads.
    Form->Field(TInputField::R2Secondary)->selectAll();
    QTest::keyClicks(Form->Field(TInputField::R2Secondary), QStringLiteral("5"));
    Answer(QMessageBox::Cancel);
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Questions.size(), 1u);
}

// A Save that cannot write keeps the window open with the edits.
TEST_F(UnsavedWorkTest, ASaveThatFailsKeepsTheWindow)
{
    StartSaved();
    EditVin();
    // A folder that is a file: nothing can be written below it.
    Form->SetFilePath(Dir.filePath(QStringLiteral("saved.ini/inner.ini")));
    Answer(QMessageBox::Save);
    EXPECT_FALSE(Form->close());
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(Reports[0].Text.startsWith(Form->FilePath())) << Reports[0].Text.toStdString();
    EXPECT_TRUE(Form->isWindowModified());
}

// What the window derives from other inputs after a file is opened (V'out
// for a given current, Cres from the timing, the coupled Cq2 and Lσ2) is a
// result, not an edit: an opened file shows no edits after its recompute.
TEST_F(UnsavedWorkTest, AnOpenedFileShowsNoEditsAfterItsRecompute)
{
    const char* Files[] = {
        "[Elements]\r\nVout=1\r\nCalcI=1\r\n",
        "[Elements]\r\nCres=1n\r\nCresAuto=1\r\nResonance=30\r\n",
        "[Elements]\r\nCq1=50p\r\nCq2=1p\r\nCq1Cq2=1\r\nLs1=7u\r\nLs2=1u\r\nLs1Ls2=1\r\n",
        "[Elements]\r\nShowTransformed=0\r\nLs1Ls2=0\r\nLs2=3u\r\nR2=300m\r\nIout=500m\r\nu=7\r\n",
        "[Elements]\r\nShowTransformed=0\r\nCalcI=0\r\nVout=170\r\n",
        "[Show]\r\nGainFrom=80k\r\nGainPoints=20\r\n[Export]\r\nAutoDel=1\r\n",
    };
    for (const char* Text : Files) {
        SCOPED_TRACE(Text);
        QFile File(Path());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Text);
        File.close();
        Form = std::make_unique<TMainWindow>();
        Form->SetFilePath(Path());
        Form->OpenFile(nullptr);
        Form->Recompute(nullptr);
        EXPECT_FALSE(Form->HasUnsavedEdits());
        EXPECT_FALSE(Form->isWindowModified());
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("saved.ini[*] \u2014 SRC / LLC calculator"));
    }
}

}  // namespace
