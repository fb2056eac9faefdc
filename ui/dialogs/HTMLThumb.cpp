/*
 * Names the window; the unique_ptr member frees the held object.
 */
#include "ui/dialogs/HTMLThumb.h"

THTMLThumb::THTMLThumb(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("HTMLThumb"));
}

THTMLThumb::~THTMLThumb() = default;
