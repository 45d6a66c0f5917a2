#pragma once

namespace vek {

class TDModule;

// The demo library's data forms: 学生卡片 over 学生档案 (two pages, a calculated age)
// and 教师卡片 over 教师 (fields side by side, a bottom bar with "确认" and "取消"),
// each with its layout text in the resource row.
void AddDemoForms(TDModule &db);

} // namespace vek
