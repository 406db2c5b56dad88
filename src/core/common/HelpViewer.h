#pragma once

#include <QString>

class HelpViewer
{
public:
    virtual ~HelpViewer() = default;
    virtual void showContext(int helpContext) = 0;
    virtual void showTopic(const QString &topic) = 0;
};
