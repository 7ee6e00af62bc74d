#pragma once

// The opening of the tests that open each window the services open: the shell with its window
// service, there before its first window, the administrator logged in, and one stored patient
// for the windows of a patient.
#include "ShellFixture.h"
#include "uTPatientInfo.h"

//! Stores 陈明, a man born on 1956-05-12, 170 cm and 65 kg: a patient whose assessment and
//! menus have an age, a height and a weight to work from. The stored record is returned.
inline std::unique_ptr<TPatientInfo> AddAssessedPatient()
{
    auto patient = Engine->NewObject<TPatientInfo>();
    patient->SetName(QStringLiteral("陈明"));
    patient->SetGender(QStringLiteral("男"));
    patient->SetBirth(QDate(1956, 5, 12));
    patient->SetHeight(170);
    patient->SetWeight(65);
    patient->Insert();
    return patient;
}

//! False when the shell could not be opened or the administrator not logged in.
inline bool OpenWithPatient(std::unique_ptr<TShellFixture> &shell, std::unique_ptr<TPatientInfo> &patient)
{
    shell = std::make_unique<TShellFixture>();
    if (!shell->ui() || !shell->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        return false;
    patient = Engine->NewObject<TPatientInfo>();
    patient->SetName(QStringLiteral("张三"));
    patient->SetGender(QStringLiteral("男"));
    patient->Insert();
    return true;
}
