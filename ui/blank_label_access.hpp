#pragma once

class QLabel;

namespace ui {

// A label that shows nothing but blanks is layout, not content: a screen reader finds an empty
// name on it instead of its blanks. Once it shows text, that text is its name, and setting the
// text announces the new name. Qt names a label by its text, blanks and all, and a name set
// with setAccessibleName would stand for good in place of any text shown later.
void leaveNamelessWhileBlank(QLabel& label);

} // namespace ui
