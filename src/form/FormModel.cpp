/*
 * Counts a model's elements by kind, optionally on one page, gives each drawn kind's slot capacity
 * and first stored number, and finds the first data control or caption label with a given number.
 * Every lookup scans the elements list in its stored order, so when numbers repeat the earliest
 * element wins.
 */
#include "FormModel.h"

#include <algorithm>

namespace vek {

int FormModel::count(ElementKind kind) const
{
    return int(std::count_if(elements.begin(), elements.end(), [kind](const FormElement &e) { return e.kind == kind; }));
}

int FormModel::count(ElementKind kind, int page) const
{
    return int(std::count_if(elements.begin(), elements.end(),
                             [kind, page](const FormElement &e) { return e.kind == kind && e.page == page; }));
}

int FormModel::capacity(ElementKind kind)
{
    switch (kind) {
    case ElementKind::FreeLabel:
    case ElementKind::Frame:
    case ElementKind::Rectangle:
        // These kinds are stored in slots 1 to 100, so 100 fit.
        return 100;
    case ElementKind::Picture:
    case ElementKind::Animation:
        // Slots 0 to 100 give 101.
        return 101;
    case ElementKind::CalcBox:
        return 11;
    default:
        // Because a count is never negative, hasRoomFor is false for every kind that gets -1.
        return -1;
    }
}

int FormModel::firstNumber(ElementKind kind)
{
    return kind == ElementKind::FreeLabel || kind == ElementKind::Frame || kind == ElementKind::Rectangle ? 1 : 0;
}

bool FormModel::hasRoomFor(ElementKind kind) const
{
    return capacity(kind) > count(kind);
}

const FormElement *FormModel::dataControl(int fieldNumber) const
{
    const auto it = std::find_if(elements.begin(), elements.end(), [fieldNumber](const FormElement &e) {
        return e.isDataControl() && e.fieldNumber == fieldNumber;
    });
    // The pointer points into elements and holds only while that list is unchanged.
    return it == elements.end() ? nullptr : &*it;
}

const FormElement *FormModel::captionLabel(int datasetIndex) const
{
    const auto it = std::find_if(elements.begin(), elements.end(), [datasetIndex](const FormElement &e) {
        return e.kind == ElementKind::CaptionLabel && e.datasetIndex == datasetIndex;
    });
    return it == elements.end() ? nullptr : &*it;
}

} // namespace vek
