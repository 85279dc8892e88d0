// The fields on the circuit picture: the registered controls move in
// proportion to the Elements page, the anchored ones follow them.
#include "windowfixture.h"

#include "anchorlayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSvgWidget>
#include <QTest>

namespace {

using LayoutTest = WindowTest;

constexpr int DesignWidth = 961;
constexpr int DesignHeight = 271;

TEST_F(LayoutTest, ThirteenControlsAreRegisteredAtTheirDesignPlaces)
{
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
        {WindowControl<QLabel>(*Form, "LabelVf"), false, 600, 150},
    };
    EXPECT_EQ(Form->BaseWidth, DesignWidth);
    EXPECT_EQ(Form->BaseHeight, DesignHeight);
    ASSERT_EQ(Form->RelPos.size(), std::size(Expected));
    for (std::size_t i = 0; i < std::size(Expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Form->RelPos[i].Control, Expected[i].Control);
        EXPECT_EQ(Form->RelPos[i].KeepBottom, Expected[i].KeepBottom);
        EXPECT_EQ(Form->RelPos[i].Left, Expected[i].Left);
        EXPECT_EQ(Form->RelPos[i].Top, Expected[i].Top);
    }
}

TEST_F(LayoutTest, TwiceTheDesignSizeDoublesEveryPlace)
{
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    WindowControl<QWidget>(*Form, "ElementsPage")->resize(2 * DesignWidth, 2 * DesignHeight);

    for (const TRelPos& Entry : Form->RelPos) {
        const QWidget& Control = *Entry.Control;
        SCOPED_TRACE(Entry.Left);
        EXPECT_EQ(Control.x(), 2 * Entry.Left);
        if (Entry.KeepBottom)
            EXPECT_EQ(Control.y() + Control.height(), 2 * (Entry.Top + Control.height()));
        else
            EXPECT_EQ(Control.y(), 2 * Entry.Top);
    }

    // The pictures fill the page.
    EXPECT_EQ(WindowControl<QSvgWidget>(*Form, "Circuit")->geometry(), WindowControl<QWidget>(*Form, "ElementsPage")->rect());
    EXPECT_EQ(WindowControl<QSvgWidget>(*Form, "TransformerCircuit")->geometry(), WindowControl<QWidget>(*Form, "ElementsPage")->rect());

    // The followers moved with their controls.
    const QRect Vin = Form->Field(TInputField::Vin)->geometry();
    EXPECT_EQ(Vin.left(), WindowControl<QLabel>(*Form, "LabelVin")->geometry().right() + 1);
    EXPECT_EQ(Vin.top(), WindowControl<QLabel>(*Form, "LabelVin")->y() + (WindowControl<QLabel>(*Form, "LabelVin")->height() - Vin.height()) / 2);
    EXPECT_EQ(Form->Switch(TWindowSwitch::Ls2FollowsLs1)->geometry().bottom() + 1, Form->Field(TInputField::Ls2)->y());
    EXPECT_EQ(Form->Switch(TWindowSwitch::Ls2FollowsLs1)->x(), Form->Field(TInputField::Ls2)->x());
    EXPECT_EQ(Form->Field(TInputField::Iout)->geometry().bottom() + 1, Form->Field(TInputField::Vout)->y());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelIout")->geometry().right() + 1, Form->Field(TInputField::Iout)->x());
    EXPECT_EQ(Form->Option(TWindowOption::IoutGiven)->geometry().bottom() + 1, Form->Option(TWindowOption::VoutGiven)->y());
    EXPECT_LT(Form->Option(TWindowOption::VoutGiven)->geometry().right(), WindowControl<QLabel>(*Form, "LabelVout")->x());
    EXPECT_GT(Form->Resonance()->x(), WindowControl<QLabel>(*Form, "LabelUnderResonance")->geometry().right());
    EXPECT_GT(WindowControl<QLabel>(*Form, "LabelOverResonance")->x(), Form->Resonance()->geometry().right());
    EXPECT_GT(Form->Switch(TWindowSwitch::ShowTransformed)->x(), Form->Field(TInputField::Ratio)->geometry().right());
    EXPECT_EQ(Form->Field(TInputField::Ls2Secondary)->geometry(), Form->Field(TInputField::Ls2)->geometry());
    EXPECT_EQ(Form->Field(TInputField::R2Secondary)->geometry(), Form->Field(TInputField::R2)->geometry());
    EXPECT_EQ(Form->Field(TInputField::IoutSecondary)->geometry(), Form->Field(TInputField::Iout)->geometry());
    EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->geometry(), Form->Field(TInputField::Vout)->geometry());

    // Back to the design size: back to the design places.
    WindowControl<QWidget>(*Form, "ElementsPage")->resize(DesignWidth, DesignHeight);
    for (const TRelPos& Entry : Form->RelPos) {
        EXPECT_EQ(Entry.Control->x(), Entry.Left);
        EXPECT_EQ(Entry.Control->y(), Entry.Top);
    }
}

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
    for (const QSize Page : {QSize(DesignWidth, DesignHeight), QSize(1500, 400), QSize(700, 250)}) {
        WindowControl<QWidget>(*Form, "ElementsPage")->resize(Page);
        for (const auto& [Field, Unit] : Units) {
            SCOPED_TRACE(Unit->text().toStdString());
            EXPECT_GT(Unit->x(), Field->geometry().right());
            EXPECT_LT(Unit->y(), Field->geometry().bottom());
            EXPECT_GT(Unit->geometry().bottom(), Field->y());
        }
    }
}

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

    Reference->move(10, 100);
    Parent.resize(400, 100);
    Anchors.Apply();
    EXPECT_EQ(Right->geometry(), QRect(74, 105, 30, 10));
    EXPECT_EQ(Chained->geometry(), QRect(104, 105, 30, 10));
    EXPECT_EQ(Fill->geometry(), QRect(0, 0, 400, 100));
}

}  // namespace
