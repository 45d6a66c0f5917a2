#pragma once

#include "FormElement.h"
#include "WinColor.h"

#include <QList>
#include <QString>
#include <optional>

namespace vek {

// A data form's screen: window geometry, pages and everything on them. One model serves
// the data form, the designer, form printing and the wizard; the layout text is read into
// it and written from it.
struct FormModel {
    // Most pages a form has.
    static constexpr int kMaxPages = 100;
    // Layout keys exist for data controls numbered 0 to 99 and for fields 0 to 100.
    static constexpr int kMaxKeyedFieldNumber = 99;
    static constexpr int kMaxDatasetIndex = 100;

    struct Window {
        std::optional<int> width, height, left, top;
        // A stored left or top below 0 opens the window maximized.
        bool opensMaximized() const { return left.value_or(0) < 0 || top.value_or(0) < 0; }
        bool operator==(const Window &) const = default;
    };
    struct Page {
        WinColor background;
        bool operator==(const Page &) const = default;
    };

    Window window;
    QList<Page> pages{Page{WinColor::system(WinColor::ButtonFace)}};
    // In page order, and on each page in the order the writer visits them.
    QList<FormElement> elements;
    // The master/detail link saved with the layout (copied from a definition file).
    QString masterDetail;
    QString secondTable;

    int pageCount() const { return int(pages.size()); }
    int count(ElementKind kind) const;
    int count(ElementKind kind, int page) const;

    // Elements a layout can hold of a drawn kind: slots 0 to 100, where free labels,
    // frames and rectangles start at 1; at most 11 calculated fields. -1 for other kinds.
    static int capacity(ElementKind kind);
    // The first number a drawn kind is stored under.
    static int firstNumber(ElementKind kind);
    bool hasRoomFor(ElementKind kind) const;

    // The data control of a field number, the caption label of a dataset index.
    const FormElement *dataControl(int fieldNumber) const;
    const FormElement *captionLabel(int datasetIndex) const;

    bool operator==(const FormModel &) const = default;
};

} // namespace vek
