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
        {Form->LabelVin, false, 104, 16},    {Form->LabelUnderResonance, false, 272, 11},
        {Form->EditCres, false, 129, 144}, {Form->EditCq1, true, 112, 56},
        {Form->EditCq2, true, 112, 192},   {Form->EditLs1, true, 272, 64},
        {Form->EditLs2, true, 480, 64},    {Form->EditLh, false, 400, 200},
        {Form->EditR2, true, 600, 64},     {Form->LabelVout, true, 797, 80},
        {Form->LabelRatio, false, 432, 163},  {Form->LabelAlert, true, 224, 240},
        {Form->LabelVf, false, 600, 150},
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
    Form->ElementsPage->resize(2 * DesignWidth, 2 * DesignHeight);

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
    EXPECT_EQ(Form->Circuit->geometry(), Form->ElementsPage->rect());
    EXPECT_EQ(Form->TransformerCircuit->geometry(), Form->ElementsPage->rect());

    // The followers moved with their controls.
    const QRect Vin = Form->EditVin->geometry();
    EXPECT_EQ(Vin.left(), Form->LabelVin->geometry().right() + 1);
    EXPECT_EQ(Vin.top(), Form->LabelVin->y() + (Form->LabelVin->height() - Vin.height()) / 2);
    EXPECT_EQ(Form->Ls2FollowsLs1->geometry().bottom() + 1, Form->EditLs2->y());
    EXPECT_EQ(Form->Ls2FollowsLs1->x(), Form->EditLs2->x());
    EXPECT_EQ(Form->EditIout->geometry().bottom() + 1, Form->EditVout->y());
    EXPECT_EQ(Form->LabelIout->geometry().right() + 1, Form->EditIout->x());
    EXPECT_EQ(Form->IoutGivenButton->geometry().bottom() + 1, Form->VoutGivenButton->y());
    EXPECT_LT(Form->VoutGivenButton->geometry().right(), Form->LabelVout->x());
    EXPECT_GT(Form->ResonanceSlider->x(), Form->LabelUnderResonance->geometry().right());
    EXPECT_GT(Form->LabelOverResonance->x(), Form->ResonanceSlider->geometry().right());
    EXPECT_GT(Form->CheckBoxTransform->x(), Form->EditRatio->geometry().right());
    EXPECT_EQ(Form->EditLs2Secondary->geometry(), Form->EditLs2->geometry());
    EXPECT_EQ(Form->EditR2Secondary->geometry(), Form->EditR2->geometry());
    EXPECT_EQ(Form->EditIoutSecondary->geometry(), Form->EditIout->geometry());
    EXPECT_EQ(Form->EditVoutSecondary->geometry(), Form->EditVout->geometry());

    // Back to the design size: back to the design places.
    Form->ElementsPage->resize(DesignWidth, DesignHeight);
    for (const TRelPos& Entry : Form->RelPos) {
        EXPECT_EQ(Entry.Control->x(), Entry.Left);
        EXPECT_EQ(Entry.Control->y(), Entry.Top);
    }
}

TEST_F(LayoutTest, UnitLabelsStayRightOfTheirFields)
{
    const std::pair<QWidget*, QLabel*> Units[] = {
        {Form->EditVin, Form->LabelVinUnit},   {Form->EditCq1, Form->LabelCq1Unit},
        {Form->EditCq2, Form->LabelCq2Unit},   {Form->EditCres, Form->LabelCresUnit},
        {Form->EditLs1, Form->LabelLs1Unit},   {Form->EditLs2, Form->LabelLs2Unit},
        {Form->EditLh, Form->LabelLhUnit},     {Form->EditR2, Form->LabelR2Unit},
        {Form->EditIout, Form->LabelIoutUnit}, {Form->EditVout, Form->LabelVoutUnit},
    };
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    for (const QSize Page : {QSize(DesignWidth, DesignHeight), QSize(1500, 400), QSize(700, 250)}) {
        Form->ElementsPage->resize(Page);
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
