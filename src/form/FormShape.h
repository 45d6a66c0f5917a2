#pragma once

#include "FormElement.h"
#include "WinColor.h"

#include <QList>
#include <QString>

namespace vek {

// What a data form is made of before its layout is read: its pages and, for each field
// that gets a control, the control's kind, numbers and page (the form's field plan).
struct FormShape {
    struct Field {
        QString name;
        int datasetIndex = -1;
        int fieldNumber = -1;
        ElementKind kind = ElementKind::Edit; // a data control kind
        int kindIndex = -1;
        int page = 1;
        bool hasCaptionLabel = true;
    };

    int pageCount = 1;
    QList<Field> fields;
    // Background of a page the layout gives none for (the settings' form colour).
    WinColor pageBackground = WinColor::system(WinColor::ButtonFace);
};

} // namespace vek
