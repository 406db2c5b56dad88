#pragma once

#include "core/common/Desktop.h"

class QtDesktop final : public Desktop
{
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory) override;
    Run runProgram(const QString &program, const QStringList &arguments, int timeoutMs, QString *error) override;
};
