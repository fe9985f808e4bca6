#pragma once

#include <QFrame>

class IFilesDragDropEvent;

// A frame that accepts drags carrying URLs and hands a drop, with its id, to its receiver.
class CDragDropFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CDragDropFrame(QWidget* parent = nullptr);

    int id() const;
    void setId(int id);
    // Null switches the notification off; the receiver is not owned.
    void setFilesDragDropEvent(IFilesDragDropEvent* receiver);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int m_id = 0;
    IFilesDragDropEvent* m_receiver = nullptr;
};
