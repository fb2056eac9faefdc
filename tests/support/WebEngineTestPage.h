#pragma once

#include <QPoint>
#include <QString>
#include <QVariant>

#include <string>

class QWebEnginePage;
class QWebEngineView;

namespace testsupport {

// Runs Script in the page's own world and waits for its result (an invalid
// value when none came in time).
QVariant RunJavaScript(QWebEnginePage& Page, const QString& Script);

// A click of the user's mouse (what a page takes as the user's own wish) at
// Position of the view, once the page has laid out the element Id there.
// Input that reaches the engine before it is ready for it is dropped, so the
// click is repeated until the page has seen one, or has gone on to another
// document. False when the page never saw it.
bool ClickLikeTheUser(QWebEngineView& View, QPoint Position, const std::string& Id);

} // namespace testsupport
