#include "tests/ui/sites/WizardSupport.h"

#include "tests/ui/OpenMessageBoxes.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace testsupport;

// A new site wizard opened as the main window opens it: on the heap, answered
// through finished, and freed once it has closed. Cancel is clicked twice
// while the question it asks is still open, and every question asked is
// answered Yes.
template <class Boxes> struct DoubleCancel {
    explicit DoubleCancel(Boxes& Messages) {
        Sites.SetSchedules(&Groups);
        Sites.AddDefaultCategories();
        Streamer.SetFileName(MakeTempFolder() + "NewData.dat");
        Main.show();
        Wizard = new TSiteWizardForm(Messages, &Main);
        Wizard->Schedules = &Groups;
        Wizard->SelectCategory(Sites.FillCategoryTree(Wizard->CategoryTree(), nullptr, nullptr));
        Wizard->PrepareNewSite(Site, 0);
        QObject::connect(Wizard, &QDialog::finished, Wizard, [this](int Result) {
            std::string Path;
            Added = Wizard->Finish(Result, Path);
            ++Finished;
            Wizard->deleteLater();
        });
        Wizard->open();
        Guard = Wizard;
        Wizard->URL->setFocus();
        QTest::keyClicks(Wizard->URL, QStringLiteral("http://www.example.com/"));
        Wizard->Cancel->click();
        Wizard->Cancel->click();
    }
    TDataStreamer Streamer;
    TScheduleList Groups{Streamer};
    TSiteList Sites;
    TSite Site{&Sites, Sites.NextRefNo()};
    QWidget Main;
    TSiteWizardForm* Wizard = nullptr;
    QPointer<TSiteWizardForm> Guard;
    bool Added = false;
    int Finished = 0;
};

TEST(WizardCancel, ASecondCancelWhileAskingAsksNothingAndALateYesTouchesNoFreedWizard) {
    TRecordedMessages Messages;
    Messages.Hold = true;
    DoubleCancel<TRecordedMessages> Flow(Messages);
    // Answer every question still open, letting the closed wizard go
    // in between, as the event loop does between two boxes.
    while (!Messages.Held.empty()) {
        Messages.Answer(TMessageAnswer::Yes);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(Messages.Shown, std::vector<std::string>{"Exit without adding site?"});
    EXPECT_TRUE(Flow.Guard.isNull());
    EXPECT_EQ(Flow.Finished, 1);
    EXPECT_FALSE(Flow.Added);
    EXPECT_EQ(Flow.Sites.Count(), 0);
}

TEST(WizardCancel, OnTheScreenTheQuestionIsAskedOnceAndYesClosesTheWizard) {
    QWidget Owner;
    TScreenMessageBoxes Messages(&Owner);
    DoubleCancel<TScreenMessageBoxes> Flow(Messages);
    for (int Round = 0; Round < 3; ++Round) {
        const auto Open = OpenMessageBoxes();
        if (Open.empty())
            break;
        ASSERT_EQ(Open.size(), 1u);
        EXPECT_EQ(Open[0]->text(), "Exit without adding site?");
        Open[0]->button(QMessageBox::Yes)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_LE(Round, 0) << "the question was asked again";
    }
    EXPECT_TRUE(OpenMessageBoxes().empty());
    EXPECT_TRUE(Flow.Guard.isNull());
    EXPECT_EQ(Flow.Finished, 1);
    EXPECT_FALSE(Flow.Added);
    EXPECT_EQ(Flow.Sites.Count(), 0);
}

} // namespace
