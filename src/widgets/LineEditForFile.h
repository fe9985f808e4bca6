#pragma once

#include <QLineEdit>

class IFilesDragDropEvent;

// A path field that accepts drags carrying URLs only (no dropped text) and hands a drop, with its id, to its
// receiver instead of inserting it.
class CLineEditForFile : public QLineEdit
{
    Q_OBJECT

public:
    explicit CLineEditForFile(QWidget* parent = nullptr);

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
