/*
 * Turns merge names into the ids that QUndoStack compares before it offers one command to another
 * for merging, and holds the stack they share.
 */
#include "graphics/scenes/undo/ovundocommand.h"

namespace {

constexpr int FirstMergeId = 2000;

} // namespace

OvUndoCommand::OvUndoCommand(QUndoCommand *parent)
    : QUndoCommand(parent)
{
}

int OvUndoCommand::id() const
{
    return m_commandIndex < 0 ? -1 : FirstMergeId + m_commandIndex;
}

QUndoStack *OvUndoCommand::undoStack()
{
    // Never deleted: its commands may belong to code that is unloaded before this library.
    static auto *const stack = new QUndoStack;
    return stack;
}

QStringList *OvUndoCommand::registeredCommands()
{
    static QStringList names;
    return &names;
}

void OvUndoCommand::setMergeName(const QString &name)
{
    QStringList *names = registeredCommands();
    if (!names->contains(name))
        names->append(name);
    // The id rests on the name's place in the list, so names must not be removed or reordered: the
    // third name has index 2 and id 2002.
    m_commandIndex = names->indexOf(name);
}

QString OvUndoCommand::enableOrDisable(bool enable)
{
    return enable ? tr("Enable") : tr("Disable");
}
