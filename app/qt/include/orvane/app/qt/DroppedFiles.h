#pragma once

#include <QStringList>

class QDropEvent;
class QMimeData;

namespace orvane::app {

// The drag comes from another program with addresses of files, not with
// the program's own nouns.
bool carriesFiles(const QMimeData* data);

// The local files of a drag from another program, such as a file manager,
// taken as a copy; none, with the drag refused, for anything else (the
// program's own nouns among them). Opening a file leaves it where it is:
// taken as a move, the source would delete it. Answers drag-enter, move
// and drop events alike.
QStringList takeDroppedFiles(QDropEvent* event);

} // namespace orvane::app
