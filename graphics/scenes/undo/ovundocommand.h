#pragma once

#include "graphics/ovgraphics_export.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QUndoCommand>

/// Points to what a command acts on, and turns null when that is deleted: the undo stack outlives
/// plots and devices. Unlike QPointer it also takes an interface that a QObject implements.
template<typename T>
class OvCommandTarget
{
public:
    explicit OvCommandTarget(T *target)
        : m_target(target)
        , m_object(dynamic_cast<QObject *>(target))
        , m_guarded(!m_object.isNull())
    {
    }

    T *get() const { return m_guarded && !m_object ? nullptr : m_target; }

private:
    T *m_target;
    QPointer<QObject> m_object;
    bool m_guarded;
};

/// The base of all undoable changes to plots and devices.
class OVGRAPHICS_EXPORT OvUndoCommand : public QUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(OvUndoCommand)

public:
    explicit OvUndoCommand(QUndoCommand *parent = nullptr);

    /// The same for all commands with one merge name, within one run; -1 without a merge name.
    int id() const override;

    /// The one stack of the process.
    static QUndoStack *undoStack();
    /// The merge names, in the order of their first use.
    static QStringList *registeredCommands();

protected:
    /// Gives the command the id() of \a name.
    void setMergeName(const QString &name);

    /// "Enable" or "Disable", translated.
    static QString enableOrDisable(bool enable);

private:
    int m_commandIndex = -1;
};
