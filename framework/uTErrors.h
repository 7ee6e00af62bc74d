#pragma once

#include <QString>
#include <stdexcept>

//! The base of the program's own errors: the text the operator reads, what goes under a message
//! box's details and into the local log, and how the text reads when it names what the operator
//! was doing. Details never carry a value that was typed or stored.
class EAppError : public std::runtime_error
{
public:
    explicit EAppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

    //! The text for the operator.
    QString Message() const { return m_message; }
    //! The text for an error raised while doing action ("保存病员信息"); a text written for the
    //! case at hand stands as it is.
    virtual QString TextFor(const QString &action) const
    {
        Q_UNUSED(action);
        return m_message;
    }
    //! For the details of a message box and the log; empty when there is nothing more to say.
    virtual QString Details() const { return QString(); }

private:
    QString m_message;
};
