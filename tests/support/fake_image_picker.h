#pragma once

#include "core/platform/image_picker.h"

#include <QList>
#include <variant>

// A picker that answers as a test scripts it: an image file, an image, a cancel or an error, one
// answer per call and in order. Remembers which sources were asked for.
class FakeImagePicker final : public ImagePicker {
public:
    struct Cancel {};
    struct Failure {
        QString text;
    };
    struct File {
        QString path;
    };
    using Answer = std::variant<QImage, File, Cancel, Failure>;

    void answerNext(Answer answer) { _answers.append(std::move(answer)); }
    QList<Source> asked() const { return _asked; }

    QCoro::Task<std::optional<QImage>> pickImage(Source source) override {
        _asked.append(source);
        const Answer answer = _answers.isEmpty() ? Answer(Cancel{}) : _answers.takeFirst();
        if (const auto *image = std::get_if<QImage>(&answer))
            co_return *image;
        if (const auto *file = std::get_if<File>(&answer))
            co_return loadImageFile(file->path);
        if (const auto *failure = std::get_if<Failure>(&answer))
            throw ImagePickerError(failure->text);
        co_return std::nullopt;
    }

private:
    QList<Answer> _answers;
    QList<Source> _asked;
};
