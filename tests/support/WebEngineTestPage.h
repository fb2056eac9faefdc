#pragma once

#include <QPoint>
#include <QString>
#include <QVariant>

#include <string>

class QWebEnginePage;
class QWebEngineView;

namespace testsupport {

// Runs Script in the page's own world (or in World, a QWebEngineScript world
// id: the application's world also runs in pages whose own scripts are off)
// and waits for its result (an invalid value when none came in time).
QVariant RunJavaScript(QWebEnginePage& Page, const QString& Script, unsigned World = 0);

// A click of the user's mouse (what a page takes as the user's own wish) at
// Position of the view, once the page has laid out the element Id there.
// Input that reaches the engine before it is ready for it is dropped, so the
// click is repeated until the page has seen one, or has gone on to another
// document. False when the page never saw it. Works in pages without
// scripts of their own too: it looks from the application's world.
bool ClickLikeTheUser(QWebEngineView& View, QPoint Position, const std::string& Id);

} // namespace testsupport
