#pragma once
// The few kinds of failure the program reports. Each carries a message meant
// for the user; the error boundary of the application shows it and ends the
// action that raised it.
#include <QString>
#include <stdexcept>

class KitchoraError : public std::runtime_error {
public:
    explicit KitchoraError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A file or folder could not be read, written, created or removed.
class FileError : public KitchoraError {
public:
    using KitchoraError::KitchoraError;
};

// A text could not be converted into the value its key needs.
class ConversionError : public KitchoraError {
public:
    using KitchoraError::KitchoraError;
};

// A picture file could not be decoded or encoded.
class PictureError : public KitchoraError {
public:
    using KitchoraError::KitchoraError;
};

// A recipe archive could not be written or read.
class ArchiveError : public KitchoraError {
public:
    using KitchoraError::KitchoraError;
};
