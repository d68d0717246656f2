/*
 * Relays a dataset's notices as two signals. Every change except a scroll fires StateChange, and
 * every change except a state-only change fires DataChange, so a scroll fires only DataChange.
 */
#include "uDataSource.h"
#include "uDataSet.h"

TDataSource::TDataSource(QObject* owner, const QString& name, TDataSet* dataSet) : QObject(owner)
{
    setObjectName(name);
    SetDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    if (FDataSet) FDataSet->RemoveListener(FListener);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet) return;
    if (FDataSet) FDataSet->RemoveListener(FListener);
    FDataSet = dataSet;
    FListener = 0;
    if (FDataSet) FListener = FDataSet->AddListener([this](TDataChange change) { Changed(change); });
    emit StateChange();
    emit DataChange();
}

void TDataSource::Changed(TDataChange change)
{
    // The dataset is already gone, so it is dropped without unregistering, and only StateChange
    // fires.
    if (change == TDataChange::Destroyed) {
        FDataSet = nullptr;
        FListener = 0;
        emit StateChange();
        return;
    }
    if (change != TDataChange::Scrolled) emit StateChange();
    if (change != TDataChange::StateChanged) emit DataChange();
}
