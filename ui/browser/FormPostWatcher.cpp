#include "ui/browser/FormPostWatcher.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

const char* const kScriptName = "tarnwick-form-post-watcher";

// Every form submission constructs the form's entry list and fires
// "formdata" at the form with it; the engine fires the event a second time
// in the same task with the pressed button missing, so only the first event
// of a task counts. A page script that builds a FormData from a form fires
// the event as well: the count starts again once the "submit" event has
// passed the page's own handlers, so a list built there does not take the
// submission's place, and only a form-submission navigation reads what was
// reported last.
const char* const kWatcherScript = R"JS(
(function () {
    var bridge = null, waiting = [], reported = false, submitter = null;
    function send(method, body) {
        if (bridge) { bridge.FormSubmitted(method, body); } else { waiting.push([method, body]); }
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.formPostWatcher;
        waiting.forEach(function (item) { bridge.FormSubmitted(item[0], item[1]); });
        waiting = [];
    });
    window.addEventListener('submit', function (event) {
        submitter = event.submitter || null;
    }, true);
    window.addEventListener('submit', function () { reported = false; }, false);
    window.addEventListener('formdata', function (event) {
        if (reported) { return; }
        reported = true;
        setTimeout(function () { reported = false; }, 0);
        var form = event.target, button = submitter;
        submitter = null;
        if (!button || button.form !== form) { button = null; }
        var method = (button && button.hasAttribute('formmethod')) ? button.formMethod : form.method;
        var type = (button && button.hasAttribute('formenctype')) ? button.formEnctype : form.enctype;
        var body = '';
        if (type === 'text/plain') {
            for (var entry of event.formData) {
                body += entry[0] + '=' + (typeof entry[1] === 'string' ? entry[1] : entry[1].name) + '\r\n';
            }
        } else if (type !== 'multipart/form-data') {
            var params = new URLSearchParams();
            for (var item of event.formData) {
                params.append(item[0], typeof item[1] === 'string' ? item[1] : item[1].name);
            }
            body = params.toString();
        }
        send(method, body);
    }, true);
})();
)JS";

QString ChannelScript() {
    // The channel's client side ships inside the Qt WebChannel library.
    QFile File(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!File.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(File.readAll());
}

} // namespace

TFormPostWatcher::TFormPostWatcher(QWebEnginePage* Page)
    : QObject(Page), FChannel(new QWebChannel(this)) {
    FChannel->registerObject(QStringLiteral("formPostWatcher"), this);
    Page->setWebChannel(FChannel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript Script;
    Script.setName(QString::fromLatin1(kScriptName));
    Script.setSourceCode(ChannelScript() + QString::fromLatin1(kWatcherScript));
    Script.setWorldId(QWebEngineScript::ApplicationWorld);
    Script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    Script.setRunsOnSubFrames(false);
    Page->scripts().insert(Script);
}

TFormPostWatcher::~TFormPostWatcher() = default;

std::string TFormPostWatcher::TakePostData() {
    std::string Data = FHavePost ? std::move(FPostData) : std::string();
    FHavePost = false;
    FPostData.clear();
    return Data;
}

void TFormPostWatcher::FormSubmitted(const QString& Method, const QString& Body) {
    FHavePost = Method.compare(QLatin1String("post"), Qt::CaseInsensitive) == 0;
    FPostData = FHavePost ? Body.toStdString() : std::string();
}
