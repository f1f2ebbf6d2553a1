// What the code of docs/reports.md calls and names only in words: the helpers of examples/report. They are
// declared with forward declarations alone, so that the page's includes must bring every class that the code
// uses.

class QDir;
class QString;

void complain(const QString &problem);
void announce(const QString &path, bool written);
void copyLinkedFile(const QString &name, const QDir &templateFolder, const QDir &folder);
