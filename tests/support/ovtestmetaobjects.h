#pragma once

#include <QMetaObject>
#include <QVector>

namespace OvTest {

/// The meta-objects of the public classes of all four libraries, gathered from their headers
/// when the tests are built.
QVector<const QMetaObject *> publicMetaObjects();

} // namespace OvTest
