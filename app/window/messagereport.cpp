/*
 * Sends every error and plain message through one handler held in a function-local static. When a
 * handler is installed it receives the kind and text; otherwise a non-blocking message box opens.
 * ShowException turns an exception into text and reports it as an error.
 */
#include "messagereport.h"

#include "exceptiontext.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace srccalc {

namespace {

// Application-modal but not blocking: the handler that failed returns at
// once, and a batch run without a screen never waits for a click.
void OpenMessageBox(TMessageReport::TKind Kind, const QString& Text)
{
    const bool IsError = Kind == TMessageReport::TKind::Error;
    auto* Box = new QMessageBox(IsError ? QMessageBox::Critical : QMessageBox::Information,
                                IsError ? QStringLiteral("Error")
                                        : QApplication::applicationDisplayName(),
                                Text, QMessageBox::Ok);
    // Nothing keeps the pointer, so the box deletes itself when closed.
    Box->setAttribute(Qt::WA_DeleteOnClose);
    Box->setWindowModality(Qt::ApplicationModal);
    Box->open();
}

TMessageReport::THandler& Handler()
{
    static TMessageReport::THandler Current;
    return Current;
}

void Report(TMessageReport::TKind Kind, const QString& Text)
{
    if (Handler())
        Handler()(Kind, Text);
    else
        OpenMessageBox(Kind, Text);
}

}  // namespace

void TMessageReport::ShowError(const QString& Text)
{
    Report(TKind::Error, Text);
}

void TMessageReport::ShowMessage(const QString& Text)
{
    Report(TKind::Information, Text);
}

TMessageReport::THandler TMessageReport::SetHandler(THandler NewHandler)
{
    // std::exchange stores the new handler and returns the old one, so a caller can put it back
    // afterwards.
    return std::exchange(Handler(), std::move(NewHandler));
}

void TMessageReport::ShowException(const std::exception_ptr& Error)
{
    ShowError(ExceptionText(Error));
}

}  // namespace srccalc
