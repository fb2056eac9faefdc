#pragma once

#include "foundation/DataStreamer.h"
#include "sites/ScheduleList.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/sites/SiteWizard3.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

// Runs Act on the modal dialog that opens next, once it is open.
inline void OnNextDialog(std::function<void(QWidget*)> Act) {
    QTimer::singleShot(0, [Act = std::move(Act)] {
        QWidget* Dialog = QApplication::activeModalWidget();
        ASSERT_NE(Dialog, nullptr);
        Act(Dialog);
    });
}

template <class T> T* Child(QWidget* Parent, const char* Name) {
    auto* Found = Parent->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}

inline std::string TagOf(const TSite& Site) {
    std::string Text;
    Site.WriteTag(Text);
    return Text;
}

// A site list with update groups of its own, and a wizard as the main
// window sets it up.
struct TWizardSetup {
    TWizardSetup() {
        Streamer.SetFileName(MakeTempFolder() + "NewData.dat");
        Sites.SetSchedules(&Groups);
        Sites.AddDefaultCategories();
        Form.Schedules = &Groups;
    }
    TDataStreamer Streamer;
    TScheduleList Groups{Streamer};
    TSiteList Sites;
    TRecordedMessages Messages;
    TSiteWizardForm Form{Messages};
};

} // namespace testsupport
