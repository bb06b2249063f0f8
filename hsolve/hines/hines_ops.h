// The op codes of the compiled chanmodes, shared by the compilers that write
// them (hines_chip.cpp, hines_conc.cpp) and the interpreters that run them
// (hines_interp.cpp, hines_conc.cpp).
//
// Two streams: the channel stream `ops`, whose values are in `chip`, and the
// concentration stream `concops`, whose values are in `concchip`. An op is
// one word, followed by its operand words; its values are the next ones of
// the value array. The numbers are fixed: HCHANGE names an op by its number,
// scripts and tests hold them, and the message checks of the set-up
// (h_check_msgs) take the op an element compiles to as its kind.
#pragma once

enum HinesOp : int {
  // ---- the channel stream
  // A compartment's row: two values (its constant current terms, A) before
  // its children's ops and two after (dt'/Cm and its diagonal's constant).
  // The first compartment has its own code; both run the same.
  OP_COMPT = 100,
  OP_FIRST_COMPT = 101,
  OP_END = 102,             // the end of the stream
  OP_SPIKEGEN = 200,        // operands: steps to the next possible spike, refractory steps; value: threshold (V)
  OP_EMMPUMP = 500,         // an mmpump with a valence on the selected concentration; values: Kd, current, diagonal factors
  OP_SELECT = 1000,         // operand: the concentration slot that the ops after it read
  // Conductance ops: each starts a channel, followed by its gate list.
  OP_NERNST = 2000,         // values: RT/zF (V), the channel's Gbar; E from the selected slot and the next (inside, outside)
  OP_GHK = 2010,            // values: zF/RT (1/V), zF, the channel's Gbar; E and the conductance factor from the two slots
  OP_GBAR = 3000,           // value: Gbar (S); E as the channel before
  OP_EK_GBAR = 3001,        // values: Ek (V), Gbar (S)
  OP_GBAR_AG = 3002,        // value: Gbar, times the conductance factor of the ghk before
  OP_AG_TABLE = 3003,       // the next tabulated current gives the conductance factor and E of the channel after
  OP_CHANNEL_END = 3200,    // ends the gate list of a tabchannel
  OP_FLUX = 3300,           // the channel's current into the selected concentration's flux
  OP_FLUX_SCALED = 3301,    // the same times a value
  // The channel's current (storemode 1) or conductance (storemode 2) into
  // itotal at the operand.
  OP_STORE = 3500,
  OP_STORE_CURRENT = OP_STORE + 1,
  OP_STORE_CONDUCTANCE = OP_STORE + 2,
  // Gates: operands the table column and the power (negative: an instant
  // gate; 0: a tabulated current's factor and E); value: the gate's state.
  OP_GATE_V = 4001,         // indexed by the voltage row
  OP_GATE_C = 4002,         // by the concentration row
  OP_GATE_VC = 4003,        // two-dimensional: voltage and concentration rows
  OP_GATE_CC = 4004,        // two-dimensional: the previous and the present concentration rows
  // Dual-exponential synaptic channels: operands the synapse type's offset
  // in stablist, the steps to its next event and its child number; values
  // X and Y, after the chance of a random activation per step (OP_SYNAPSE_RANDOM).
  OP_SYNAPSE = 4100,
  OP_SYNAPSE_RANDOM = 4101,
  OP_MGBLOCK = 4200,        // follows a synapse; values: KMg_A, 1/KMg_B, CMg
  // Rows of the merged table, looked up once per compartment.
  OP_VROW = 5100,           // the voltage row
  OP_CROW = 5110,           // the concentration row of the selected slot
  OP_C2ROW = 5111,          // the second concentration row, of the operand's slot
  OP_DOMAIN_ROW = 5112,     // the concentration row of a domain: the channel's current times a value

  // ---- the concentration stream
  OP_CONC_NEXT = 10100,     // operand: the slot the next ops work on; the sum so far goes to the previous one
  OP_CONC_FIRST = 10101,    // the same without a previous slot
  OP_CONC_END = 10102,      // the end of the stream, the last sum into its slot
  OP_CONC_END_POOL = 10202, // the end of a stream whose last slot is a pool, which took its own sum
  OP_CONC_FLUX = 10103,     // values: leak, the flux's factor
  OP_CACONCEN = 10200,      // operand: its slot; values: base level, 1 + dt/2tau, B dt
  OP_TAUPUMP_V = 11000,     // voltage-dependent; operand: the compartment's position; six values
  OP_TAUPUMP = 11001,       // values: the pump's constant and diagonal terms
  OP_MMPUMP = 11010,        // values: vmax dt/vol, Kd
  OP_HILLPUMP = 11011,      // operand: the Hill coefficient; values: Kd, vmax dt/vol
  OP_HILLPUMP_POOL = 11012, // a pool's pump of a shell: operands the Hill coefficient and the shell's slot; values: Kd
                            // and vmax dt/vol of the shell and of the pool
  OP_BUFFER = 12000,        // operand: the buffer's slot; values: its rates times dt
  OP_POOL = 12100,          // solves the selected pool with its pumps' diagonal
};
