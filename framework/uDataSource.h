#pragma once
// Links controls to a dataset and tells them when its state or rows change, so that screens
// keep their buttons in step without polling.

#include <QObject>
#include <QString>

class TDataSet;
enum class TDataChange;

class TDataSource : public QObject {
    Q_OBJECT
public:
    TDataSource(QObject* owner, const QString& name, TDataSet* dataSet = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);

signals:
    // Edit or insert state entered or left, the record modified, or the dataset opened/closed.
    void StateChange();
    // Rows or the current row changed.
    void DataChange();

private:
    void Changed(TDataChange change);
    TDataSet* FDataSet = nullptr;
    int FListener = 0;
};
