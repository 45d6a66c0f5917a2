#pragma once

// The golden layout of tests/form/fixtures/full-layout.txt and the form it belongs to.

#include "form/FormShape.h"
#include "form/FormLayoutWriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vek::test {

inline QByteArray fixtureBytes(const QString &name)
{
    QFile f(QStringLiteral(VEK_FORM_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Three pages; the dataset's first field is an AutoInc key without a control.
inline FormShape fixtureShape()
{
    using K = ElementKind;
    FormShape s;
    s.pageCount = 3;
    s.fields = {
        {"姓名", 1, 0, K::Edit, 0, 1},       {"性别", 2, 1, K::ComboBox, 0, 1},  {"民族", 3, 2, K::RadioGroup, 0, 1},
        {"团员", 4, 3, K::CheckBox, 0, 1},   {"出生日期", 5, 4, K::Edit, 1, 1}, {"简历", 6, 5, K::Memo, 0, 2},
        {"照片", 7, 6, K::DataImage, 0, 2},  {"附件", 8, 7, K::AttachmentBox, 0, 3},
        {"附件kzm", 9, 8, K::Edit, 2, 3},   {"档案", 10, 9, K::OleBox, 0, 3},
    };
    return s;
}

inline LayoutRowInfo fixtureRow()
{
    return {"学生", 7, "学号", "成绩", "姓名,性别,民族,团员,出生日期,简历,照片,附件,附件kzm,档案"};
}

} // namespace vek::test
