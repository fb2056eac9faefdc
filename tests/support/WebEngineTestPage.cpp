/*
 * Drives a web page from a test and turns the engine's asynchronous answers into plain return
 * values by running the event loop. RunJavaScript waits for one script result. ClickLikeTheUser
 * builds on it: it first polls until the wanted element lies under the point, then sends mouse
 * events and asks a counter inside the document whether a click arrived. The counter lives in the
 * application's world, so it must be read from that same world.
 */
#include "tests/support/WebEngineTestPage.h"

#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace testsupport {

using namespace std::chrono_literals;

QVariant RunJavaScript(QWebEnginePage& Page, const QString& Script, unsigned World) {
    // The answer may come after this function has given up waiting.
    auto Result = std::make_shared<std::optional<QVariant>>();
    Page.runJavaScript(Script, World, [Result](const QVariant& Value) { *Result = Value; });
    // The optional tells "no answer yet" from an answer that is itself an invalid value. The
    // callback holds its own share of the storage, so a late answer still has somewhere to go.
    RunEventLoopUntil([&Result] { return Result->has_value(); }, 10s);
    return Result->value_or(QVariant());
}

bool ClickLikeTheUser(QWebEngineView& View, QPoint Position, const std::string& Id) {
    QWebEnginePage& Page = *View.page();
    // Counts the trusted clicks of this document.
    const QString Probe = QStringLiteral("(function () {"
                                         "  if (window.twClicks === undefined) {"
                                         "    window.twClicks = 0;"
                                         "    document.addEventListener('click', function (e) {"
                                         "      if (e.isTrusted) { window.twClicks++; }"
                                         "    }, true);"
                                         "  }"
                                         "  var e = document.elementFromPoint(%1, %2);"
                                         "  return e ? e.id : '';"
                                         "})()")
                              .arg(Position.x())
                              .arg(Position.y());
    // Every round runs the probe again, so a document that replaced the earlier one gets its own
    // listener, while the twClicks check prevents a second listener in the same one. The focus
    // proxy is the widget that takes the input, and it can still be null at this point.
    const bool LaidOut = RunEventLoopUntil(
        [&] {
            if (RunJavaScript(Page, Probe, QWebEngineScript::ApplicationWorld)
                        .toString()
                        .toStdString() == Id &&
                View.focusProxy() != nullptr) {
                return true;
            }
            RunEventLoopFor(20ms);
            return false;
        },
        20s);
    if (!LaidOut) {
        return false;
    }
    // With 500 ms of waiting for each attempt, the 40 attempts span about 20 seconds when scripts
    // answer promptly.
    for (int Attempt = 0; Attempt < 40; ++Attempt) {
        // Fetched anew for each attempt, since the view may have changed its input widget in the
        // meantime.
        QWidget* Target = View.focusProxy();
        const QPointF Local(Position);
        const QPointF Global = Target->mapToGlobal(Local);
        QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Target, &Press);
        // The button that caused the event is the left one, but none is held down any more.
        QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(Target, &Release);
        const bool Seen = RunEventLoopUntil(
            [&] {
                const QVariant Clicks = RunJavaScript(Page, QStringLiteral("window.twClicks"),
                                                      QWebEngineScript::ApplicationWorld);
                // Another document has no count: the click took the page away.
                return !Clicks.isValid() || Clicks.isNull() || Clicks.toInt() > 0;
            },
            500ms);
        if (Seen) {
            return true;
        }
    }
    return false;
}

} // namespace testsupport
