#pragma once

#include <QObject>
#include <QString>

#include <string>

class QWebChannel;
class QWebEnginePage;

// Tells what a page's form sends when it is submitted with POST.
//
// The browser engine does not give the posted body to the navigation
// decision, so a script watches every form submission of the page's main
// frame and sends the form's data here before the navigation begins (the
// engine delivers the two in that order). The script runs in a world of its
// own: the page's scripts can neither see it nor change what it reports.
//
// The data is the body the engine posts for an urlencoded form
// ("a=1&b=x+y", the pressed button included) and "name=value" lines for a
// text/plain form; a multipart form (file uploads) reports an empty body.
class TFormPostWatcher : public QObject {
    Q_OBJECT

public:
    // Watches the page from its next document on; the page must outlive it.
    explicit TFormPostWatcher(QWebEnginePage* Page);
    ~TFormPostWatcher() override;

    // The body posted by the form submission now navigating the main frame,
    // and forgets it. Empty when the submission used GET (its data is in the
    // address) or when no submission was seen.
    std::string TakePostData();

public slots:
    // Called by the page script: the data of a form submission that is about
    // to navigate. Not for use from C++.
    void FormSubmitted(const QString& Method, const QString& Body);

private:
    QWebChannel* FChannel;
    bool FHavePost = false;
    std::string FPostData;
};
