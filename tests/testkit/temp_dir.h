#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace savdix::testkit {

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() { EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder"; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace savdix::testkit
