// A fresh calculator window per test, with the message boxes replaced by a
// list of the reported texts.
#pragma once

#include "mainwindow.h"
#include "enginenames.h"
#include "messagereport.h"
#include "numbertext.h"

#include <QDir>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace srccalc;

class WindowTest : public ::testing::Test {
protected:
    struct TReport {
        TMessageReport::TKind Kind;
        QString Text;
    };

    void SetUp() override
    {
        PreviousHandler = TMessageReport::SetHandler(
            [this](TMessageReport::TKind Kind, const QString& Text) {
                Reports.push_back({Kind, Text});
            });
        Form = std::make_unique<TMainWindow>();
    }

    void TearDown() override
    {
        Form.reset();
        TMessageReport::SetHandler(std::move(PreviousHandler));
    }

    // A number text as the user's locale writes it: "147.3n" -> "147,3n".
    static QString Local(QString Text)
    {
        return Text.replace(QLatin1Char('.'), DecimalSeparator());
    }

    // Sets a field as the user would and recomputes at once instead of
    // waiting for the timer.
    void Enter(QLineEdit* Field, const QString& Text)
    {
        Field->setText(Local(Text));
        Form->Recompute(nullptr);
    }

    std::unique_ptr<TMainWindow> Form;
    std::vector<TReport> Reports;

private:
    TMessageReport::THandler PreviousHandler;
};

// For tests that open, save or export: each starts with a window that has
// no parameter file yet, and leaves the current folder where it found it.
class FileWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        SavedCurrentDir = QDir::currentPath();
        WindowTest::SetUp();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        QDir::setCurrent(SavedCurrentDir);
    }

private:
    QString SavedCurrentDir;
};
