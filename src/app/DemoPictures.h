#pragma once

namespace vek {

class TDModule;

// The demo's photos and attachments: 学生档案 gains a photo column (照片) holding a few
// drawn bitmaps and an attachment column (档案, its extension in 档案kzm) holding one small
// text document.
void AddDemoPictures(TDModule &db);

} // namespace vek
