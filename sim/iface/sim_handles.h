// The handles of the simulation: opaque pointer types whose value is a serial
// number or a registry key, never an address to follow. An object named by a
// handle is found again when it is needed; a missing one makes the user do nothing.
#pragma once

struct HSIMTASK__;    // a scheduled task: its serial number (never 0, never reused)
struct HSIMSERVICE__; // an open service: the address of its connection
struct HSIMABLE__;    // a simulated object (UTL::Instanceable<HSIMABLE, ISimable, 160>)
struct HMODEL__;      // a simulation model (UTL::Instanceable<HMODEL, IModel, 442>)
struct HACTIVITY__;   // an activity (UTL::Instanceable<HACTIVITY, Sim::IActivity, 40>)
struct HCAUSE__;      // a cause of motion (UTL::Instanceable<HCAUSE, ICause, 6>)

typedef HSIMTASK__* HSIMTASK;
typedef HSIMSERVICE__* HSIMSERVICE;
typedef HSIMABLE__* HSIMABLE;
typedef HMODEL__* HMODEL;
typedef HACTIVITY__* HACTIVITY;
typedef HCAUSE__* HCAUSE;
