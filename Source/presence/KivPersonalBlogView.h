// The mail panel at the top of the contact list, as its controller drives it.
#pragma once

#include <QString>

class KivPersonalBlogView {
  public:
    virtual ~KivPersonalBlogView() = default;
    virtual void setMailButtonTitle(const QString& title) = 0;
    virtual void setNickName(const QString& nick) = 0;
    // The own picture: a resource name, or empty for the own record's avatar.
    virtual void showOwnPicture(const QString& resourceName) = 0;
    virtual void setPanelTitle(const QString& title) = 0;
};
