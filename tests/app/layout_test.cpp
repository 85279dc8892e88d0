// The fields on the circuit picture: the registered controls move in
// proportion to the Elements page, the anchored ones follow them.
#include "windowfixture.h"

#include "Graph2D.h"
#include "anchorlayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSvgWidget>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

using namespace srccalc;

namespace {

using LayoutTest = WindowTest;

// The Elements page size at which every registered control sits exactly at its Left and Top; the
// scaling tests below multiply from these two numbers.
constexpr int DesignWidth = 961;
constexpr int DesignHeight = 271;

// PictureAnchors is compared index by index, so both the order of the thirteen entries and each
// KeepBottom flag, Left and Top must match the table.
TEST_F(LayoutTest, ThirteenControlsAreRegisteredAtTheirDesignPlaces)
{
    // KeepBottom marks a control whose bottom edge, not its top, moves in proportion to the page;
    // the next test checks it as y + height = 2 * (Top + height).
    struct Entry {
        QWidget* Control;
        bool KeepBottom;
        int Left;
        int Top;
    };
    const Entry Expected[] = {
        {WindowControl<QLabel>(*Form, "LabelVin"), false, 104, 16},    {WindowControl<QLabel>(*Form, "LabelUnderResonance"), false, 272, 11},
        {Form->Field(TInputField::Cres), false, 129, 144}, {Form->Field(TInputField::Cq1), true, 112, 56},
        {Form->Field(TInputField::Cq2), true, 112, 192},   {Form->Field(TInputField::Ls1), true, 272, 64},
        {Form->Field(TInputField::Ls2), true, 480, 64},    {Form->Field(TInputField::Lh), false, 400, 200},
        {Form->Field(TInputField::R2), true, 600, 64},     {WindowControl<QLabel>(*Form, "LabelVout"), true, 797, 80},
        {WindowControl<QLabel>(*Form, "LabelRatio"), false, 432, 163},  {WindowControl<QLabel>(*Form, "LabelAlert"), true, 224, 240},
        {WindowControl<QLabel>(*Form, "LabelVf"), false, 680, 36},
    };
    // The design size has to equal the constants, because the doubling test resizes the page to
    // twice them and expects every place to double exactly.
    EXPECT_EQ(Form->PictureDesignSize().width(), DesignWidth);
    EXPECT_EQ(Form->PictureDesignSize().height(), DesignHeight);
    // ASSERT rather than EXPECT: with a different count, the loop below would index past one of
    // the two arrays.
    ASSERT_EQ(Form->PictureAnchors().size(), std::size(Expected));
    for (std::size_t i = 0; i < std::size(Expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Form->PictureAnchors()[i].Control, Expected[i].Control);
        EXPECT_EQ(Form->PictureAnchors()[i].KeepBottom, Expected[i].KeepBottom);
        EXPECT_EQ(Form->PictureAnchors()[i].Left, Expected[i].Left);
        EXPECT_EQ(Form->PictureAnchors()[i].Top, Expected[i].Top);
    }
}

TEST_F(LayoutTest, TwiceTheDesignSizeDoublesEveryPlace)
{
    // The window is shown and exposed first, so the page's resize reaches its layout as it would
    // on screen.
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    WindowControl<QWidget>(*Form, "ElementsPage")->resize(2 * DesignWidth, 2 * DesignHeight);

    // Worked case: Cres, at 129,144 without KeepBottom, must land at 258,288; Cq1, at 112,56 with
    // KeepBottom and, say, 20 px high, must end with y + height = 152, so y = 132.
    for (const TRelPos& Entry : Form->PictureAnchors()) {
        const QWidget& Control = *Entry.Control;
        // The design Left tags a failure with the entry it came from.
        SCOPED_TRACE(Entry.Left);
        EXPECT_EQ(Control.x(), 2 * Entry.Left);
        if (Entry.KeepBottom)
            EXPECT_EQ(Control.y() + Control.height(), 2 * (Entry.Top + Control.height()));
        else
            EXPECT_EQ(Control.y(), 2 * Entry.Top);
    }

    // The pictures fill the page.
    EXPECT_EQ(WindowControl<QSvgWidget>(*Form, "Circuit")->geometry(), WindowControl<QWidget>(*Form, "ElementsPage")->rect());
    // Both circuit pictures take the whole page, and the registered fields stand on top of them.
    EXPECT_EQ(WindowControl<QSvgWidget>(*Form, "TransformerCircuit")->geometry(), WindowControl<QWidget>(*Form, "ElementsPage")->rect());

    // The followers moved with their controls.
    const QRect Vin = Form->Field(TInputField::Vin)->geometry();
    // The Vin field follows its label: it starts one pixel past the label's right edge and is
    // centred on it vertically, with integer division, so an odd height difference rounds down.
    EXPECT_EQ(Vin.left(), WindowControl<QLabel>(*Form, "LabelVin")->geometry().right() + 1);
    EXPECT_EQ(Vin.top(), WindowControl<QLabel>(*Form, "LabelVin")->y() + (WindowControl<QLabel>(*Form, "LabelVin")->height() - Vin.height()) / 2);
    // QRect::bottom() is top + height - 1, so bottom() + 1 == y means the switch sits directly on
    // top of Ls2 with no gap and no overlap.
    EXPECT_EQ(Form->Switch(TWindowSwitch::Ls2FollowsLs1)->geometry().bottom() + 1, Form->Field(TInputField::Ls2)->y());
    EXPECT_EQ(Form->Switch(TWindowSwitch::Ls2FollowsLs1)->x(), Form->Field(TInputField::Ls2)->x());
    EXPECT_EQ(Form->Field(TInputField::Iout)->geometry().bottom() + 1, Form->Field(TInputField::Vout)->y());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelIout")->geometry().right() + 1, Form->Field(TInputField::Iout)->x());
    // IoutGiven stacks directly above VoutGiven, and VoutGiven must end left of the LabelVout
    // text.
    EXPECT_EQ(Form->Option(TWindowOption::IoutGiven)->geometry().bottom() + 1, Form->Option(TWindowOption::VoutGiven)->y());
    EXPECT_LT(Form->Option(TWindowOption::VoutGiven)->geometry().right(), WindowControl<QLabel>(*Form, "LabelVout")->x());
    // The Resonance control sits strictly between the under- and over-resonance labels.
    EXPECT_GT(Form->Resonance()->x(), WindowControl<QLabel>(*Form, "LabelUnderResonance")->geometry().right());
    EXPECT_GT(WindowControl<QLabel>(*Form, "LabelOverResonance")->x(), Form->Resonance()->geometry().right());
    EXPECT_GT(Form->Switch(TWindowSwitch::ShowTransformed)->x(), Form->Field(TInputField::Ratio)->geometry().right());
    // Each secondary-side field takes exactly the place of its primary counterpart, since only one
    // of the pair is shown at a time.
    EXPECT_EQ(Form->Field(TInputField::Ls2Secondary)->geometry(), Form->Field(TInputField::Ls2)->geometry());
    EXPECT_EQ(Form->Field(TInputField::R2Secondary)->geometry(), Form->Field(TInputField::R2)->geometry());
    EXPECT_EQ(Form->Field(TInputField::IoutSecondary)->geometry(), Form->Field(TInputField::Iout)->geometry());
    EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->geometry(), Form->Field(TInputField::Vout)->geometry());

    // Back to the design size: back to the design places.
    WindowControl<QWidget>(*Form, "ElementsPage")->resize(DesignWidth, DesignHeight);
    for (const TRelPos& Entry : Form->PictureAnchors()) {
        EXPECT_EQ(Entry.Control->x(), Entry.Left);
        EXPECT_EQ(Entry.Control->y(), Entry.Top);
    }
}

// Each unit label must stay right of its field and overlap it vertically, at the design size, at a
// larger page and at a page smaller in both directions.
TEST_F(LayoutTest, UnitLabelsStayRightOfTheirFields)
{
    const std::pair<QWidget*, QLabel*> Units[] = {
        {Form->Field(TInputField::Vin), WindowControl<QLabel>(*Form, "LabelVinUnit")},   {Form->Field(TInputField::Cq1), WindowControl<QLabel>(*Form, "LabelCq1Unit")},
        {Form->Field(TInputField::Cq2), WindowControl<QLabel>(*Form, "LabelCq2Unit")},   {Form->Field(TInputField::Cres), WindowControl<QLabel>(*Form, "LabelCresUnit")},
        {Form->Field(TInputField::Ls1), WindowControl<QLabel>(*Form, "LabelLs1Unit")},   {Form->Field(TInputField::Ls2), WindowControl<QLabel>(*Form, "LabelLs2Unit")},
        {Form->Field(TInputField::Lh), WindowControl<QLabel>(*Form, "LabelLhUnit")},     {Form->Field(TInputField::R2), WindowControl<QLabel>(*Form, "LabelR2Unit")},
        {Form->Field(TInputField::Iout), WindowControl<QLabel>(*Form, "LabelIoutUnit")}, {Form->Field(TInputField::Vout), WindowControl<QLabel>(*Form, "LabelVoutUnit")},
    };
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // 700 x 250 is below the design size in both directions, so shrinking is covered as well as
    // growing.
    for (const QSize Page : {QSize(DesignWidth, DesignHeight), QSize(1500, 400), QSize(700, 250)}) {
        WindowControl<QWidget>(*Form, "ElementsPage")->resize(Page);
        for (const auto& [Field, Unit] : Units) {
            SCOPED_TRACE(Unit->text().toStdString());
            // x greater than the field's right() rules out any horizontal overlap; the two checks
            // after it require the vertical spans to intersect.
            EXPECT_GT(Unit->x(), Field->geometry().right());
            EXPECT_LT(Unit->y(), Field->geometry().bottom());
            EXPECT_GT(Unit->geometry().bottom(), Field->y());
        }
    }
}

// Worked numbers: Reference covers x 50..109 and y 40..59. RightOf with the default gap gives x =
// 110 + 4 = 114, centred at y = 40 + (20 - 10) / 2 = 45. A gap of 0 after Right gives 114 + 30 =
// 144. LeftOf gives 50 - 4 - 30 = 16. Above keeps x = 50 and ends flush at y = 40 - 10 = 30. Over
// takes the reference's own rectangle.
TEST(AnchorLayout, PlacesFollowersInRuleOrder)
{
    QWidget Parent;
    Parent.resize(300, 200);
    auto* Reference = new QWidget(&Parent);
    Reference->setGeometry(50, 40, 60, 20);
    const auto NewFollower = [&Parent] {
        auto* Follower = new QWidget(&Parent);
        Follower->resize(30, 10);
        return Follower;
    };
    QWidget* Right = NewFollower();
    QWidget* Chained = NewFollower();
    QWidget* Left = NewFollower();
    QWidget* Above = NewFollower();
    QWidget* Over = NewFollower();
    QWidget* Fill = NewFollower();

    // Chained refers to Right, so the rules are added in dependency order; Apply has to place
    // Right before Chained for 144 to come out.
    TAnchorLayout Anchors;
    Anchors.Add(Right, TAnchorLayout::TPlacement::RightOf, Reference);
    Anchors.Add(Chained, TAnchorLayout::TPlacement::RightOf, Right, 0);
    Anchors.Add(Left, TAnchorLayout::TPlacement::LeftOf, Reference);
    Anchors.Add(Above, TAnchorLayout::TPlacement::Above, Reference);
    Anchors.Add(Over, TAnchorLayout::TPlacement::Over, Reference);
    Anchors.Add(Fill, TAnchorLayout::TPlacement::FillParent, nullptr);
    Anchors.Apply();

    // Reference spans x 50..109, y 40..59; followers are 30 x 10.
    EXPECT_EQ(Right->geometry(), QRect(114, 45, 30, 10));
    EXPECT_EQ(Chained->geometry(), QRect(144, 45, 30, 10));
    EXPECT_EQ(Left->geometry(), QRect(16, 45, 30, 10));
    EXPECT_EQ(Above->geometry(), QRect(50, 30, 30, 10));
    EXPECT_EQ(Over->geometry(), QRect(50, 40, 60, 20));
    EXPECT_EQ(Fill->geometry(), QRect(0, 0, 300, 200));

    // A second Apply recomputes from the current geometry: after the move to 10,100, Right lands
    // at 10 + 60 + 4 = 74, y = 100 + 5 = 105, and Fill takes the parent's new 400 x 100.
    Reference->move(10, 100);
    Parent.resize(400, 100);
    Anchors.Apply();
    EXPECT_EQ(Right->geometry(), QRect(74, 105, 30, 10));
    EXPECT_EQ(Chained->geometry(), QRect(104, 105, 30, 10));
    EXPECT_EQ(Fill->geometry(), QRect(0, 0, 400, 100));
}

}  // namespace

// ---------------------------------------------------------------------------
// Every page at the window's default size, in the states that change what a
// page shows: no two visible controls overlap, none leaves its page, and every
// caption and field text fits its control.

namespace {

// The size a fresh window has to open at; ShowAtDefaultSize asserts it, so every page check below
// runs at this size.
constexpr QSize DefaultWindowSize(963, 742);

// The controls a user sees as one thing; their own children (a spin box's
// line edit, a scroll area's bars) belong to them.
bool IsControl(const QWidget& Widget)
{
    // A widget of any of these types counts as a single control. Any other widget is treated as a
    // container and searched through.
    return qobject_cast<const QLabel*>(&Widget) || qobject_cast<const QAbstractButton*>(&Widget) ||
           qobject_cast<const QLineEdit*>(&Widget) || qobject_cast<const QAbstractSpinBox*>(&Widget) ||
           qobject_cast<const QAbstractSlider*>(&Widget) || qobject_cast<const QComboBox*>(&Widget) ||
           qobject_cast<const QProgressBar*>(&Widget) || qobject_cast<const QAbstractScrollArea*>(&Widget) ||
           qobject_cast<const QSvgWidget*>(&Widget) || qobject_cast<const TGraph2D*>(&Widget);
}

// Hidden widgets are skipped together with their whole subtree. A control is collected without its
// children, so a spin box's inner line edit is never compared against the spin box itself.
void CollectControls(QWidget& Parent, std::vector<QWidget*>& Controls)
{
    for (QWidget* Child : Parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!Child->isVisible())
            continue;
        if (IsControl(*Child))
            Controls.push_back(Child);
        else
            CollectControls(*Child, Controls);
    }
}

// Builds the failure text: class name, object name and the quoted text. The text is filled in only
// for labels, buttons and line edits and stays empty for everything else.
QString Describe(const QWidget& Control)
{
    QString Text;
    if (const auto* Label = qobject_cast<const QLabel*>(&Control))
        Text = Label->text();
    else if (const auto* Button = qobject_cast<const QAbstractButton*>(&Control))
        Text = Button->text();
    else if (const auto* Edit = qobject_cast<const QLineEdit*>(&Control))
        Text = Edit->text();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(Control.metaObject()->className()), Control.objectName(), Text);
}

// Why Control's text does not fit it; empty when it does.
QString TextOverflow(const QWidget& Control)
{
    // Rich-text labels are skipped because QFontMetrics measures only plain text. A word-wrapped
    // label is measured within its own width with unbounded height; any other label is measured as
    // one unbounded line. Either result is compared against contentsRect.
    const QFontMetrics Metrics(Control.font());
    if (const auto* Label = qobject_cast<const QLabel*>(&Control)) {
        if (Label->text().isEmpty() || Label->textFormat() == Qt::RichText ||
            (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text())))
            return {};
        const QRect Room = Label->contentsRect();
        const QRect Needed =
            Label->wordWrap()
                ? Metrics.boundingRect(QRect(0, 0, Room.width(), 100000), Qt::TextWordWrap, Label->text())
                : Metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, Label->text());
        if (Needed.width() > Room.width() || Needed.height() > Room.height())
            return QStringLiteral("needs %1 x %2, has %3 x %4")
                .arg(Needed.width()).arg(Needed.height()).arg(Room.width()).arg(Room.height());
        return {};
    }
    // Buttons without text are not checked; for the others, a size hint larger than the button in
    // either direction counts as cut.
    if (const auto* Button = qobject_cast<const QAbstractButton*>(&Control)) {
        // A button's size hint is its text, indicator and icon at full size.
        const QSize Needed = Button->sizeHint();
        if (!Button->text().isEmpty() && (Needed.width() > Button->width() || Needed.height() > Button->height()))
            return QStringLiteral("needs %1 x %2, has %3 x %4")
                .arg(Needed.width()).arg(Needed.height()).arg(Button->width()).arg(Button->height());
        return {};
    }
    // Only the width is checked. Worked case: a 100 px edit with a 1 px frame and no text margins
    // leaves 100 - 2 - 4 = 94 px for its text.
    if (const auto* Edit = qobject_cast<const QLineEdit*>(&Control)) {
        // QLineEdit keeps 2 px beside its text inside the frame.
        constexpr int TextMargin = 2;
        const int Frame = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Edit) : 0;
        const QMargins Margins = Edit->textMargins();
        const int Room = Edit->width() - 2 * Frame - 2 * TextMargin - Margins.left() - Margins.right();
        const int Needed = Metrics.horizontalAdvance(Edit->text());
        if (Needed > Room)
            return QStringLiteral("text needs %1 px, has %2").arg(Needed).arg(Room);
    }
    return {};
}

// Layout checks over every page of the window, written to collect every fault on a page before it
// moves on.
class PageLayoutTest : public WindowTest {
protected:
    // Every page of the window in turn, and the plot's pane above them: the
    // controls' overlaps, places and texts.
    void ExpectEveryPageClean(const char* State)
    {
        // Each tab is made current, then posted events and the rest of the queue are flushed, so
        // the page is laid out at its shown size before anything is measured.
        auto* Pages = WindowControl<QTabWidget>(*Form, "Pages");
        for (int Index = 0; Index < Pages->count(); ++Index) {
            Pages->setCurrentIndex(Index);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            ExpectClean(*Pages->widget(Index), State, Pages->tabText(Index));
        }
        // The plot pane is checked once, after all the tabs.
        ExpectClean(*WindowControl<QWidget>(*Form, "PanelPlot"), State, QStringLiteral("plot"));
    }

    // Each control is checked against the page bounds and its own text, then against every control
    // collected before it, so each overlapping pair is reported once, from the later control.
    void ExpectClean(QWidget& Page, const char* State, const QString& PageName)
    {
        {
            SCOPED_TRACE(QStringLiteral("%1, page %2").arg(QLatin1String(State), PageName).toStdString());
            std::vector<QWidget*> Controls;
            CollectControls(Page, Controls);
            std::vector<std::pair<QWidget*, QRect>> Placed;
            bool Clean = true;
            for (QWidget* Control : Controls) {
                // Controls can sit inside nested containers, so their rectangles are mapped into
                // page coordinates. A page-filling picture is skipped and never added to Placed,
                // so the fields on it do not count as overlapping it.
                const QRect OnPage(Control->mapTo(&Page, QPoint(0, 0)), Control->size());
                // A picture that fills the page is its background: the fields stand on it.
                if (OnPage == Page.rect() && qobject_cast<QSvgWidget*>(Control))
                    continue;
                const QString Name = Describe(*Control);
                if (!Page.rect().contains(OnPage)) {
                    ADD_FAILURE() << Name.toStdString() << " leaves the page: " << OnPage.x() << ',' << OnPage.y()
                                  << ' ' << OnPage.width() << 'x' << OnPage.height() << " on " << Page.width() << 'x'
                                  << Page.height();
                    // A false Clean only changes the saved picture's name to its FAULT- form; the
                    // failures themselves are already recorded.
                    Clean = false;
                }
                const QString Overflow = TextOverflow(*Control);
                if (!Overflow.isEmpty()) {
                    ADD_FAILURE() << Name.toStdString() << ": " << Overflow.toStdString();
                    Clean = false;
                }
                for (const auto& [Other, OtherOnPage] : Placed)
                    if (OnPage.intersects(OtherOnPage)) {
                        ADD_FAILURE() << Name.toStdString() << " overlaps " << Describe(*Other).toStdString();
                        Clean = false;
                    }
                Placed.emplace_back(Control, OnPage);
            }
            SaveGrab(Page, State, PageName, Clean);
        }
    }

    // With SRCCALC_LAYOUT_SHOTS naming a folder, every page's picture goes
    // there (a page with a fault as "FAULT-..."), to look at what the checks saw.
    void SaveGrab(QWidget& Page, const char* State, const QString& PageName, bool Clean)
    {
        // With the variable unset this returns at once. Otherwise the folder is created and the
        // whole window, not just the page, is saved as e.g. "FAULT-defaults-<tab text>.png".
        const QString Folder = qEnvironmentVariable("SRCCALC_LAYOUT_SHOTS");
        if (Folder.isEmpty())
            return;
        QDir().mkpath(Folder);
        const QString Name = QStringLiteral("%1%2-%3.png")
                                 .arg(Clean ? QString() : QStringLiteral("FAULT-"), QLatin1String(State), PageName);
        Form->grab().save(QDir(Folder).filePath(Name));
        (void)Page;
    }

    // Every check that follows depends on the window having exactly its default size once it is
    // exposed.
    void ShowAtDefaultSize()
    {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_EQ(Form->size(), DefaultWindowSize);
    }
};

// Each state changes what some page shows: options, switches, an out-of-range value, a found Ton,
// and the two extra views.
TEST_F(PageLayoutTest, NoControlOverlapsOrCutsItsTextAtTheDefaultSize)
{
    struct State {
        const char* Name;
        std::function<void(TMainWindow&)> Enter;
    };
    const State States[] = {
        {"defaults", [](TMainWindow&) {}},
        {"output voltage given",
         [](TMainWindow& Form) { Form.Option(TWindowOption::VoutGiven)->setChecked(true); }},
        {"secondary side", [](TMainWindow& Form) { Form.Switch(TWindowSwitch::ShowTransformed)->setChecked(false); }},
        {"Cres follows the timing",
         [](TMainWindow& Form) { Form.Switch(TWindowSwitch::CresFollowsTiming)->setChecked(true); }},
        {"a value out of range", [](TMainWindow& Form) { Form.Field(TInputField::Lh)->setText(QStringLiteral("-1")); }},
        {"Ton found",
         [](TMainWindow& Form) {
             // With PeriodSearch off, Find Ton runs for the target 18.5, written in the locale's
             // own number format; the field then holds the longest text it is expected to show,
             // and the page pass checks that it fits.
             Form.Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
             WindowControl<QLineEdit>(Form, "FindTonTarget")->setText(Local(QStringLiteral("18.5")));
             WindowControl<QPushButton>(Form, "FindTonButton")->click();
             // Twelve digits and a prefix letter in the field.
             EXPECT_EQ(Form.Field(TInputField::Ton)->text().size(), 14) << Form.Field(TInputField::Ton)->text().toStdString();
         }},
        {"load sweep", [](TMainWindow& Form) { Form.Option(TWindowOption::LossSweepView)->setChecked(true); }},
        {"gain curves", [](TMainWindow& Form) { Form.Option(TWindowOption::GainView)->setChecked(true); }},
    };
    for (const State& s : States) {
        // Each state starts from a new window, so the changes made for one state never carry into
        // the next.
        Form = std::make_unique<TMainWindow>();
        ShowAtDefaultSize();
        s.Enter(*Form);
        // Recompute runs after the state is entered, so the pages show that state's results before
        // they are measured.
        Form->Recompute(nullptr);
        ExpectEveryPageClean(s.Name);
    }
}

}  // namespace

namespace {

using PictureLayoutTest = PageLayoutTest;

// The saved picture at the plot's width in the default window: a caption
// wider than the picture takes a second line instead of running off its
// right edge.
TEST_F(PictureLayoutTest, TheCaptionAtThePlotsDefaultWidthIsWhole)
{
    // The caption must be wider than the plot, or the picture test would pass without ever
    // wrapping a line.
    ShowAtDefaultSize();
    const TGraph2D& Plot = *Form->PlotWidget();
    const QString Caption = Form->PictureCaption();
    const QFontMetrics Metrics(Plot.font());
    ASSERT_GT(Metrics.horizontalAdvance(Caption), Plot.width()) << "a caption that fits proves nothing";

    // The picture is the plot with a strip added below for the caption; the strip must be at least
    // two text lines high.
    const QImage Picture = Form->Picture();
    ASSERT_EQ(Picture.width(), Plot.width());
    const int Strip = Picture.height() - Plot.height();
    EXPECT_GE(Strip, 2 * Metrics.height());
    // Any pixel with a gray level below 80 counts as text.
    const auto DarkIn = [&Picture](QRect Area) {
        for (int y = Area.top(); y <= Area.bottom(); ++y)
            for (int x = Area.left(); x <= Area.right(); ++x)
                if (qGray(Picture.pixel(x, y)) < 80)
                    return true;
        return false;
    };
    const int Top = Plot.height();
    // The rightmost 4 columns of the strip must be free of text, and the left half of both the
    // upper and the lower half of the strip must hold some: that is two lines with no text running
    // off the edge.
    EXPECT_FALSE(DarkIn(QRect(Picture.width() - 4, Top, 4, Strip))) << "text at the right edge";
    EXPECT_TRUE(DarkIn(QRect(0, Top, Picture.width() / 2, Strip / 2))) << "first line";
    EXPECT_TRUE(DarkIn(QRect(0, Top + Strip / 2, Picture.width() / 2, Strip / 2))) << "second line";
}

// Find Ton's error box: no wider than the window, its figures in
// engineering notation with four digits.
TEST_F(PageLayoutTest, FindTonsErrorBoxFitsTheWindowAndWritesFourDigits)
{
    ShowAtDefaultSize();
    // An empty handler brings up the real QMessageBox, so its size and text can be inspected.
    TMessageReport::SetHandler({});  // the real message box; the fixture puts its handler back
    Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
    // Each target has to end in an error box, because the ASSERT below requires one to be visible.
    for (const char* Target : {"40", "1"}) {
        SCOPED_TRACE(Target);
        WindowControl<QLineEdit>(*Form, "FindTonTarget")->setText(QLatin1String(Target));
        WindowControl<QPushButton>(*Form, "FindTonButton")->click();
        QMessageBox* Box = nullptr;
        // The box is found among the visible top-level widgets; if several are visible, the last
        // one found is used.
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* Found = qobject_cast<QMessageBox*>(Top); Found && Found->isVisible())
                Box = Found;
        ASSERT_NE(Box, nullptr);
        // Pending events are processed so the box has its final size before its width is compared
        // with the window's.
        QCoreApplication::processEvents();
        const QString Text = Box->text();
        EXPECT_TRUE(Text.startsWith(QStringLiteral("Find Ton: "))) << Text.toStdString();
        EXPECT_LE(Box->width(), Form->width()) << Text.toStdString();
        // No figure may be written in E-notation, such as 1E-3.
        EXPECT_FALSE(Text.contains(QRegularExpression(QStringLiteral("\\dE[-+]?\\d")))) << Text.toStdString();
        // Separators and leading zeros are dropped before counting digits: "0.01234" becomes
        // "1234" and passes; "12.345" becomes "12345" and fails.
        const QRegularExpression Figure(QStringLiteral("\\d+(?:[.,]\\d+)?"));
        for (const QRegularExpressionMatch& Match : Figure.globalMatch(Text)) {
            QString Digits = Match.captured();
            Digits.remove(QLatin1Char('.')).remove(QLatin1Char(','));
            while (Digits.startsWith(QLatin1Char('0')) && Digits.size() > 1)
                Digits.remove(0, 1);
            EXPECT_LE(Digits.size(), 4) << Match.captured().toStdString() << " in " << Text.toStdString();
        }
        // The box is closed and the queue flushed, so the next target's search cannot find this
        // box still visible.
        Box->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace
